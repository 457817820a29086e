/*
 * Generates simple solids, ground strips and checkered grids as triangle meshes with a normal and
 * a colour per vertex. The shape functions replace unusable sizes with small or neutral values and
 * then feed vertices to a local Writer, which picks the winding from the normals. Ribbon and
 * Subdivide treat their points as a closed loop and clean it first through WithoutRepeats. Append
 * merges a finished mesh into another under a transform, so larger models can be put together from
 * these parts. Y is up, and a 2D point's y becomes world z.
 */
#include "engine/gfx/MeshBuilder.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace tw {
namespace {

// Adds vertices and triangles; a triangle is wound so that its face agrees with its
// vertices' normals, which keeps every shape's winding right by construction.
class Writer {
  public:
    explicit Writer(MeshData& mesh) : mesh_(mesh) {}

    // Returns the new vertex's index, which Triangle and Quad take; the three arrays grow together
    // and so stay the same length.
    uint32_t Vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec4& c) {
        mesh_.positions.push_back(p);
        mesh_.normals.push_back(n);
        mesh_.colors.push_back(c);
        return static_cast<uint32_t>(mesh_.positions.size() - 1);
    }

    // Compares the face direction with the summed normals and swaps two corners when they
    // disagree, giving counter-clockwise order seen from the normals' side. For (0,0,0), (1,0,0),
    // (0,0,1) with normals up, the cross product is (0,-1,0), the dot product is -3, and b and c
    // are swapped. The vertices must already have been added.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const auto& p = mesh_.positions;
        const auto& n = mesh_.normals;
        const glm::vec3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
        if (glm::dot(face, n[a] + n[b] + n[c]) < 0.0f) std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }

    // The corners must run around the outline in either direction, since the quad is split along
    // a-c.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

  private:
    MeshData& mesh_;
};

// Zero, negative, infinite and NaN values all give the fallback, so callers can divide by or
// normalize with the result.
float Positive(float v, float fallback) {
    return std::isfinite(v) && v > 0.0f ? v : fallback;
}

glm::vec3 Ground(const glm::vec2& p, float y) {
    return {p.x, y, p.y};
}

// Right-hand side of a direction in the ground plane (right of +x is +z).
glm::vec2 RightOf(const glm::vec2& d) {
    return {-d.y, d.x};
}

// Drops non-finite points and points within 1e-5 of the last one kept, then trims the end while it
// coincides with the start, because the loop closes by itself. (0,0), (0,0), (1,0), (0,0) becomes
// (0,0), (1,0). Neighbours are thus never equal, which Ribbon needs to normalize its segment
// directions.
std::vector<glm::vec2> WithoutRepeats(const std::vector<glm::vec2>& loop) {
    std::vector<glm::vec2> points;
    for (const glm::vec2& p : loop) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        if (points.empty() || glm::distance(points.back(), p) > 1e-5f) points.push_back(p);
    }
    while (points.size() > 1 && glm::distance(points.front(), points.back()) <= 1e-5f) points.pop_back();
    return points;
}

}  // namespace

// Centred on the origin. The six faces share no vertices, because each corner needs a different
// normal per face: 24 vertices and 36 indices in all.
MeshData MeshBuilder::Box(const glm::vec3& size, const glm::vec4& color) {
    MeshData mesh;
    Writer w(mesh);
    const glm::vec3 half(Positive(size.x, 1e-3f) * 0.5f, Positive(size.y, 1e-3f) * 0.5f,
                         Positive(size.z, 1e-3f) * 0.5f);
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            glm::vec3 n(0.0f), u(0.0f), v(0.0f);
            n[axis] = sign;
            // The other two axes span the face. Their order gives the right winding only for the
            // positive side; Writer flips the negative one.
            u[(axis + 1) % 3] = 1.0f;
            v[(axis + 2) % 3] = 1.0f;
            const glm::vec3 centre = n * half;
            const glm::vec3 du = u * half;
            const glm::vec3 dv = v * half;
            const uint32_t a = w.Vertex(centre - du - dv, n, color);
            const uint32_t b = w.Vertex(centre + du - dv, n, color);
            const uint32_t c = w.Vertex(centre + du + dv, n, color);
            const uint32_t d = w.Vertex(centre - du + dv, n, color);
            w.Quad(a, b, c, d);
        }
    }
    return mesh;
}

// Stands on y = 0 and reaches up to the height. The side vertices are shared between neighbouring
// segments and have radial normals, so the side shades as round; the caps need their own vertices
// with vertical normals. Three segments give 6 + 2 * 4 = 14 vertices.
MeshData MeshBuilder::Cylinder(float radius, float height, int segments, const glm::vec4& color) {
    MeshData mesh;
    Writer w(mesh);
    const float r = Positive(radius, 1e-3f);
    const float h = Positive(height, 1e-3f);
    const int n = std::clamp(segments, 3, 512);
    const uint32_t sideStart = static_cast<uint32_t>(mesh.positions.size());
    for (int i = 0; i < n; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(n);
        const glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
        w.Vertex(dir * r, dir, color);
        w.Vertex(dir * r + glm::vec3(0.0f, h, 0.0f), dir, color);
    }
    for (int i = 0; i < n; ++i) {
        // Bottom and top vertices alternate, so segment i starts at 2 * i and its top is one
        // further. The modulo joins the last segment to the first.
        const uint32_t b0 = sideStart + 2 * static_cast<uint32_t>(i);
        const uint32_t b1 = sideStart + 2 * static_cast<uint32_t>((i + 1) % n);
        w.Quad(b0, b1, b1 + 1, b0 + 1);
    }
    for (float y : {0.0f, h}) {
        // Telling the top from the bottom by y > 0 works because Positive keeps h above zero.
        const glm::vec3 normal(0.0f, y > 0.0f ? 1.0f : -1.0f, 0.0f);
        const uint32_t centre = w.Vertex({0.0f, y, 0.0f}, normal, color);
        // Must be read after the centre is added, so that it is the index of the first rim vertex.
        const uint32_t ring = static_cast<uint32_t>(mesh.positions.size());
        for (int i = 0; i < n; ++i) {
            const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(n);
            w.Vertex({std::cos(a) * r, y, std::sin(a) * r}, normal, color);
        }
        for (int i = 0; i < n; ++i)
            w.Triangle(centre, ring + static_cast<uint32_t>(i), ring + static_cast<uint32_t>((i + 1) % n));
    }
    return mesh;
}

MeshData MeshBuilder::Cone(float radius, float height, int segments, const glm::vec4& color) {
    MeshData mesh;
    Writer w(mesh);
    const float r = Positive(radius, 1e-3f);
    const float h = Positive(height, 1e-3f);
    const int n = std::clamp(segments, 3, 512);
    // Perpendicular to the slope, which runs from (r, 0) to (0, h). With r = 3 and h = 4 the
    // normal is 0.8 outwards and 0.6 up.
    auto slantNormal = [&](float a) {
        return glm::normalize(glm::vec3(std::cos(a) * h, r, std::sin(a) * h));
    };
    for (int i = 0; i < n; ++i) {
        const float a0 = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(n);
        const float a1 = glm::two_pi<float>() * static_cast<float>(i + 1) / static_cast<float>(n);
        const uint32_t p0 = w.Vertex({std::cos(a0) * r, 0.0f, std::sin(a0) * r}, slantNormal(a0), color);
        const uint32_t p1 = w.Vertex({std::cos(a1) * r, 0.0f, std::sin(a1) * r}, slantNormal(a1), color);
        // One tip vertex per face, so the tip's normal points along that face.
        const uint32_t tip = w.Vertex({0.0f, h, 0.0f}, slantNormal(0.5f * (a0 + a1)), color);
        w.Triangle(p0, p1, tip);
    }
    const glm::vec3 down(0.0f, -1.0f, 0.0f);
    const uint32_t centre = w.Vertex({0.0f, 0.0f, 0.0f}, down, color);
    const uint32_t ring = static_cast<uint32_t>(mesh.positions.size());
    for (int i = 0; i < n; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(n);
        w.Vertex({std::cos(a) * r, 0.0f, std::sin(a) * r}, down, color);
    }
    for (int i = 0; i < n; ++i)
        w.Triangle(centre, ring + static_cast<uint32_t>(i), ring + static_cast<uint32_t>((i + 1) % n));
    return mesh;
}

// Lays out m + 1 rows from the top pole to the bottom one, each with n + 1 vertices, the last
// repeating the first one's position. That makes wrapping by modulo unnecessary. 8 segments and 4
// rings give 45 vertices and 48 triangles.
MeshData MeshBuilder::Sphere(float radius, int segments, int rings, const glm::vec4& color) {
    MeshData mesh;
    Writer w(mesh);
    const float r = Positive(radius, 1e-3f);
    const int n = std::clamp(segments, 3, 512);
    const int m = std::clamp(rings, 2, 512);
    for (int j = 0; j <= m; ++j) {
        const float polar = glm::pi<float>() * static_cast<float>(j) / static_cast<float>(m);
        for (int i = 0; i <= n; ++i) {
            const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(n);
            const glm::vec3 dir(std::sin(polar) * std::cos(a), std::cos(polar),
                                std::sin(polar) * std::sin(a));
            w.Vertex(dir * r, dir, color);
        }
    }
    const uint32_t stride = static_cast<uint32_t>(n + 1);
    for (uint32_t j = 0; j < static_cast<uint32_t>(m); ++j) {
        for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i) {
            // a is on the upper row and b straight below it on the next; a + 1 and b + 1 are their
            // neighbours around the ring.
            const uint32_t a = j * stride + i;
            const uint32_t b = a + stride;
            // The pole rows would give zero-area triangles; leave them out.
            if (j > 0) w.Triangle(a, a + 1, b + 1);
            // The mirror case of the test above: on the last row b and b + 1 both lie on the
            // bottom pole.
            if (j + 1 < static_cast<uint32_t>(m)) w.Triangle(a, b + 1, b);
        }
    }
    return mesh;
}

// Builds a flat strip along the closed loop, facing up. A loop with fewer than two distinct points
// gives an empty mesh.
MeshData MeshBuilder::Ribbon(const std::vector<glm::vec2>& loop, const RibbonDesc& desc) {
    MeshData mesh;
    const std::vector<glm::vec2> points = WithoutRepeats(loop);
    const size_t count = points.size();
    if (count < 2) return mesh;
    Writer w(mesh);
    const float width = Positive(desc.width, 1e-3f);
    const float offset = std::isfinite(desc.offset) ? desc.offset : 0.0f;
    const float y = std::isfinite(desc.height) ? desc.height : 0.0f;
    // Both edges are measured to the right of the direction of travel; negative values lie to the
    // left. Width 2 and offset 3 put them at 2 and 4.
    const float inner = offset - width * 0.5f;
    const float outer = offset + width * 0.5f;

    // Mitre direction and length at each corner: the edge stays `distance` from both segments.
    std::vector<glm::vec2> mitre(count);
    for (size_t i = 0; i < count; ++i) {
        const glm::vec2& prev = points[(i + count - 1) % count];
        const glm::vec2& here = points[i];
        const glm::vec2& next = points[(i + 1) % count];
        const glm::vec2 r0 = RightOf(glm::normalize(here - prev));
        const glm::vec2 r1 = RightOf(glm::normalize(next - here));
        glm::vec2 sum = r0 + r1;
        if (glm::length(sum) < 1e-4f) sum = r1;  // the line doubles back on itself
        const glm::vec2 dir = glm::normalize(sum);
        // Sharp corners would throw the edge far out; cap the stretch.
        const float stretch = 1.0f / std::max(glm::dot(dir, r1), 0.25f);
        mitre[i] = dir * stretch;
    }

    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    for (size_t i = 0; i < count; ++i) {
        const size_t j = (i + 1) % count;
        // Segments do not share vertices, so a stripe's colour ends sharply at the corner instead
        // of blending into the next.
        const glm::vec4 color = desc.stripes && (i % 2 == 1) ? desc.altColor : desc.color;
        const uint32_t a = w.Vertex(Ground(points[i] + mitre[i] * inner, y), up, color);
        const uint32_t b = w.Vertex(Ground(points[i] + mitre[i] * outer, y), up, color);
        const uint32_t c = w.Vertex(Ground(points[j] + mitre[j] * outer, y), up, color);
        const uint32_t d = w.Vertex(Ground(points[j] + mitre[j] * inner, y), up, color);
        w.Quad(a, b, c, d);
    }
    return mesh;
}

// Centred on the origin at y = 0. Size 10 by 10 with 5 by 5 cells makes cells of 2 from -5 on, so
// cell (1, 2) covers x -3..-1 and z -1..1 and, as 1 + 2 is odd, gets altColor.
MeshData MeshBuilder::Grid(const glm::vec2& size, const glm::ivec2& cells, const glm::vec4& color,
                           const glm::vec4& altColor) {
    MeshData mesh;
    Writer w(mesh);
    const glm::vec2 extent(Positive(size.x, 1e-3f), Positive(size.y, 1e-3f));
    const glm::ivec2 n(std::clamp(cells.x, 1, 1024), std::clamp(cells.y, 1, 1024));
    const glm::vec2 cell = extent / glm::vec2(n);
    const glm::vec2 origin = -extent * 0.5f;
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    for (int z = 0; z < n.y; ++z) {
        for (int x = 0; x < n.x; ++x) {
            const glm::vec4& c = (x + z) % 2 == 0 ? color : altColor;
            const glm::vec2 p0 = origin + cell * glm::vec2(x, z);
            const glm::vec2 p1 = p0 + cell;
            // Each cell has four vertices of its own, since a shared corner could hold only one of
            // the two colours.
            const uint32_t a = w.Vertex(Ground(p0, 0.0f), up, c);
            const uint32_t b = w.Vertex(Ground({p1.x, p0.y}, 0.0f), up, c);
            const uint32_t d = w.Vertex(Ground(p1, 0.0f), up, c);
            const uint32_t e = w.Vertex(Ground({p0.x, p1.y}, 0.0f), up, c);
            w.Quad(a, b, d, e);
        }
    }
    return mesh;
}

// Carries over positions, normals, colours (multiplied by `tint`) and indices. A malformed part is
// skipped silently and leaves `into` unchanged.
void MeshBuilder::Append(MeshData& into, const MeshData& part, const glm::mat4& transform,
                         const glm::vec4& tint) {
    if (!part.Problem().empty()) return;
    // Taken before vertices are added: with 24 vertices already present, the part's index 5
    // becomes 29.
    const uint32_t base = static_cast<uint32_t>(into.positions.size());
    const glm::mat3 linear(transform);
    const float det = glm::determinant(linear);
    // The inverse transpose keeps normals perpendicular under uneven scaling: stretching x by 2
    // turns (1,1,0) into (0.5,1,0) before normalizing. A nearly singular matrix has no usable
    // inverse, so the plain one stands in.
    const glm::mat3 normalMatrix = std::abs(det) > 1e-12f ? glm::transpose(glm::inverse(linear)) : linear;
    for (size_t i = 0; i < part.positions.size(); ++i) {
        into.positions.push_back(glm::vec3(transform * glm::vec4(part.positions[i], 1.0f)));
        const glm::vec3 n = normalMatrix * part.normals[i];
        into.normals.push_back(glm::length(n) > 1e-12f ? glm::normalize(n) : part.normals[i]);
        into.colors.push_back(part.colors[i] * tint);
    }
    // A mirroring transform turns the winding inside out; swap two corners to undo it.
    const bool mirrored = det < 0.0f;
    for (size_t t = 0; t + 2 < part.indices.size(); t += 3) {
        const uint32_t a = base + part.indices[t];
        const uint32_t b = base + part.indices[t + 1];
        const uint32_t c = base + part.indices[t + 2];
        if (mirrored)
            into.indices.insert(into.indices.end(), {a, c, b});
        else
            into.indices.insert(into.indices.end(), {a, b, c});
    }
}

// Splits the loop's segments, including the closing one, into equal pieces no longer than
// maxSegment, up to the cap on pieces. A maxSegment that is zero, negative, NaN or infinite
// returns just the cleaned points.
std::vector<glm::vec2> MeshBuilder::Subdivide(const std::vector<glm::vec2>& loop, float maxSegment) {
    const std::vector<glm::vec2> points = WithoutRepeats(loop);
    if (points.size() < 2 || !(maxSegment > 0.0f) || !std::isfinite(maxSegment)) return points;
    std::vector<glm::vec2> result;
    for (size_t i = 0; i < points.size(); ++i) {
        const glm::vec2& a = points[i];
        const glm::vec2& b = points[(i + 1) % points.size()];
        // A length of 10 with maxSegment 3 gives ceil(3.33) = 4 pieces, with points at 0, 2.5, 5
        // and 7.5. The end point is left out because the next segment starts with it.
        const int pieces =
            std::clamp(static_cast<int>(std::ceil(glm::distance(a, b) / maxSegment)), 1, 100000);
        for (int k = 0; k < pieces; ++k)
            result.push_back(a + (b - a) * (static_cast<float>(k) / static_cast<float>(pieces)));
    }
    return result;
}

}  // namespace tw
