/*
 * Turns a track's data into vertex-coloured meshes: the flat surface, the walls, the tyre barriers
 * and the finish arch. The helpers append to one shared mesh, so indices written by hand must
 * start from the vertex count already there, and positions, normals and colours must grow
 * together. Ground points are 2D, and their y becomes world z, with world y up. Flat layers
 * overlap on purpose and are kept apart by small height steps. Tiles works on a finished mesh and
 * cuts it into squares.
 */
#include "scenes/TrackMeshes.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/gfx/MeshBuilder.h"
#include "scenes/MeshKit.h"

using tw::MeshBuilder;
using tw::MeshData;

namespace {

constexpr float kKerbWidth = 1.1f;
constexpr float kVergeWidth = 6.0f;
constexpr float kGroundMargin = 70.0f;
constexpr float kGroundCell = 16.0f;
constexpr float kFarGround = 900.0f;  // beyond the haze in every direction
constexpr float kWallHeight = 0.9f;
constexpr float kWallThickness = 0.5f;
// Share of a barrier's narrow side used as the column radius; below 0.5 the tyres stay inside the
// barrier's width.
constexpr float kTyreRadiusShare = 0.45f;
// Heights keep the flat layers apart in the depth buffer.
constexpr float kVergeY = 0.015f, kRoadY = 0.03f, kLineY = 0.045f, kKerbY = 0.05f, kPaintY = 0.06f;

const glm::vec4 kWhite{0.95f, 0.95f, 0.93f, 1.0f};
const glm::vec4 kBlack{0.08f, 0.08f, 0.09f, 1.0f};

// Starts inside out, so the first point added sets both corners; lo greater than hi means that
// nothing was added.
struct Bounds {
    glm::vec2 lo{1e9f}, hi{-1e9f};
    void Add(glm::vec2 p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
};

Bounds TrackBounds(const TrackData& t) {
    Bounds b;
    for (const glm::vec2& p : t.centerLine) b.Add(p);
    for (const TrackWall& w : t.walls)
        for (const glm::vec2& p : w.points) b.Add(p);
    // A track without any points still gets a 100 by 100 area, so the ground is never built from
    // the inverted start values.
    if (b.lo.x > b.hi.x) b = {{-50, -50}, {50, 50}};
    return b;
}

glm::vec3 Up() {
    return {0, 1, 0};
}

// Rolling colour patches over the ground near the track, plain ground further out.
void AddGround(MeshData& out, const TrackData& t) {
    const Bounds b = TrackBounds(t);
    const glm::vec2 lo = b.lo - kGroundMargin, hi = b.hi + kGroundMargin;
    // Rounded up, so the grid may reach past hi: a span of 250 needs 16 cells, which cover 256.
    // The aprons start at hi but lie 0.01 lower, so the overlap does not flicker.
    const glm::ivec2 cells = glm::max(glm::ivec2(1), glm::ivec2(glm::ceil((hi - lo) / kGroundCell)));
    const glm::vec4 ground = TrackMeshes::Vivid(t.palette.ground);
    const glm::vec4 patch = TrackMeshes::Vivid(glm::mix(t.palette.ground, t.palette.verge, 0.45f));
    // The upper layers are already in the mesh, so the grid's indices have to start after their
    // vertices.
    const uint32_t base = static_cast<uint32_t>(out.positions.size());
    for (int z = 0; z <= cells.y; ++z)
        for (int x = 0; x <= cells.x; ++x) {
            const glm::vec2 p = lo + glm::vec2(x, z) * kGroundCell;
            const float n = MeshKit::Noise(x, z, 7);
            // Integer division gives each group of three by three grid points one value, which
            // makes broad patches; n above varies from point to point.
            const float m = MeshKit::Noise(x / 3, z / 3, 11);
            glm::vec4 c = glm::mix(ground, patch, m * 0.6f);
            c = MeshKit::Shade(c, 0.93f + 0.12f * n);
            out.positions.push_back({p.x, 0.0f, p.y});
            out.normals.push_back(Up());
            out.colors.push_back(c);
        }
    // A row has one more vertex than it has cells, so the vertex in the next row is cells.x + 1
    // further on.
    const uint32_t stride = static_cast<uint32_t>(cells.x + 1);
    for (uint32_t z = 0; z < static_cast<uint32_t>(cells.y); ++z)
        for (uint32_t x = 0; x < static_cast<uint32_t>(cells.x); ++x) {
            const uint32_t a = base + z * stride + x, bb = a + 1, c = a + stride + 1, d = a + stride;
            // Counter-clockwise seen from above.
            out.indices.insert(out.indices.end(), {a, d, c, a, c, bb});
        }
    // Four wide aprons out to the horizon.
    const glm::vec4 far = MeshKit::Shade(ground, 0.97f);
    const float F = kFarGround;
    auto apron = [&](glm::vec2 p0, glm::vec2 p1) {
        MeshKit::Quad(out, {p0.x, -0.01f, p0.y}, {p1.x, -0.01f, p0.y}, {p1.x, -0.01f, p1.y},
                      {p0.x, -0.01f, p1.y}, Up(), far);
    };
    // The first two aprons take in the corners and the last two fill only the sides between them,
    // so no two aprons overlap at the same height.
    apron({lo.x - F, lo.y - F}, {hi.x + F, lo.y});
    apron({lo.x - F, hi.y}, {hi.x + F, hi.y + F});
    apron({lo.x - F, lo.y}, {lo.x, hi.y});
    apron({hi.x, lo.y}, {hi.x + F, hi.y});
}

// Lays a band along the loop, its middle moved sideways by `offset`, whose sign picks the side. A
// null `alt` gives one plain colour; otherwise the band is striped in `c` and `*alt`.
void AddRibbon(MeshData& out, const std::vector<glm::vec2>& loop, float width, float offset, float y,
               const glm::vec4& c, const glm::vec4* alt = nullptr) {
    tw::RibbonDesc d;
    d.width = width;
    d.offset = offset;
    d.height = y;
    d.color = c;
    if (alt) {
        d.stripes = true;
        d.altColor = *alt;
    }
    MeshBuilder::Append(out, MeshBuilder::Ribbon(loop, d));
}

// The mean of the points, not of the area, so closely spaced points pull it towards them. An empty
// list gives the origin instead of a division by zero.
glm::vec2 Centroid(const std::vector<glm::vec2>& pts) {
    glm::vec2 c(0.0f);
    for (const glm::vec2& p : pts) c += p;
    return pts.empty() ? c : c / static_cast<float>(pts.size());
}

// An arena: a paved floor inside the outer wall, a striped rim along it and a painted centre.
void AddArenaFloor(MeshData& out, const TrackData& t) {
    if (t.walls.empty() || t.walls.front().points.size() < 3) return;
    // The first wall is taken as the outer one; further walls do not shape the floor.
    const std::vector<glm::vec2>& wall = t.walls.front().points;
    const glm::vec2 c = Centroid(wall);
    const glm::vec4 floor = TrackMeshes::Vivid(t.palette.road);
    const glm::vec4 kerb = TrackMeshes::Vivid(t.palette.kerb);
    // The floor is a fan: this vertex is its middle and wall point i sits at centre + 1 + i. Every
    // wall point should be in plain view of the middle, or triangles would cover ground outside
    // the wall.
    const uint32_t centre = static_cast<uint32_t>(out.positions.size());
    out.positions.push_back({c.x, kRoadY, c.y});
    out.normals.push_back(Up());
    out.colors.push_back(floor);
    for (const glm::vec2& p : wall) {
        out.positions.push_back({p.x, kRoadY, p.y});
        out.normals.push_back(Up());
        out.colors.push_back(MeshKit::Shade(floor, 1.08f));
    }
    const uint32_t n = static_cast<uint32_t>(wall.size());
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t a = centre + 1 + i, b = centre + 1 + (i + 1) % n;
        const glm::vec3 pa = out.positions[a] - out.positions[centre],
                        pb = out.positions[b] - out.positions[centre];
        // The sign tells which way round the wall was listed, and swapping a and b keeps each
        // triangle facing up in both cases.
        if (glm::cross(pa, pb).y >= 0.0f)
            out.indices.insert(out.indices.end(), {centre, a, b});
        else
            out.indices.insert(out.indices.end(), {centre, b, a});
    }
    for (uint32_t i = 0; i < n; ++i) {
        const glm::vec2 p0 = wall[i], p1 = wall[(i + 1) % n];
        // The rim reaches 2 from the wall towards the centre. A wall point lying exactly on the
        // centre would have no direction to normalise.
        const glm::vec2 q0 = p0 + glm::normalize(c - p0) * 2.0f, q1 = p1 + glm::normalize(c - p1) * 2.0f;
        // The colour changes every second segment: 0 and 1 take the kerb colour, 2 and 3 white, 4
        // and 5 the kerb colour again.
        MeshKit::Quad(out, {p0.x, kKerbY, p0.y}, {p1.x, kKerbY, p1.y}, {q1.x, kKerbY, q1.y},
                      {q0.x, kKerbY, q0.y}, Up(), (i / 2) % 2 ? kWhite : kerb);
    }
    MeshBuilder::Append(out, MeshKit::Disc({9.0f, 9.0f}, 24, kPaintY, TrackMeshes::Vivid(t.palette.accent)),
                        MeshKit::Pose({c.x, 0, c.y}));
    // A smaller disc in the floor colour, 0.005 higher, covers the middle of the accent disc and
    // leaves a painted ring.
    MeshBuilder::Append(out, MeshKit::Disc({6.5f, 6.5f}, 24, kPaintY + 0.005f, floor),
                        MeshKit::Pose({c.x, 0, c.y}));
}

void AddStartGrid(MeshData& out, const TrackData& t) {
    const tw::MeshData bar = MeshKit::Block({1.8f, 0.01f, 0.2f}, kWhite);
    const tw::MeshData side = MeshKit::Block({0.2f, 0.01f, 1.4f}, kWhite);
    for (const TrackSpawnPoint& s : t.spawnPoints) {
        const glm::vec3 at = ToWorld(s.position, kPaintY);
        MeshKit::Put(out, bar, MeshKit::Pose(at, s.heading) * MeshKit::Pose({0, 0, 1.5f}));
        MeshKit::Put(out, side, MeshKit::Pose(at, s.heading) * MeshKit::Pose({-0.9f, 0, 0.9f}));
        MeshKit::Put(out, side, MeshKit::Pose(at, s.heading) * MeshKit::Pose({0.9f, 0, 0.9f}));
    }
}

void AddFinishLine(MeshData& out, const TrackData& t) {
    if (t.checkpoints.empty()) return;
    // The last checkpoint in the list is the finish line; FinishArch relies on the same order.
    const TrackCheckpoint& cp = t.checkpoints.back();
    // On a road the line stops at the outer edges of the kerbs. Road 12 and checkpoint 20 give
    // 14.2, and 14.2 / 1.1 rounds to 13 squares across.
    const float width = t.isArena ? cp.width : std::min(cp.width, t.width + 2.0f * kKerbWidth);
    const int cells = std::max(2, static_cast<int>(std::round(width / 1.1f)));
    MeshBuilder::Append(out, MeshBuilder::Grid({width, 2.2f}, {cells, 2}, kWhite, kBlack),
                        MeshKit::Pose(ToWorld(cp.position, kPaintY), cp.heading));
}

// A wall as a low slab, corners mitred, painted in blocks.
void AddWall(MeshData& out, const std::vector<glm::vec2>& raw, const glm::vec4& a, const glm::vec4& b,
             float height) {
    // Even spacing of about 2 makes the painted blocks equally long however the wall's points were
    // placed. Corners falling between two samples are cut slightly.
    const std::vector<glm::vec2> pts = TrackMeshes::Resample(raw, 2.0f);
    const size_t n = pts.size();
    if (n < 3) return;
    std::vector<glm::vec2> side(n);
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 d0 = glm::normalize(pts[i] - pts[(i + n - 1) % n]);
        const glm::vec2 d1 = glm::normalize(pts[(i + 1) % n] - pts[i]);
        const glm::vec2 n0(-d0.y, d0.x), n1(-d1.y, d1.x);
        glm::vec2 m = n0 + n1;
        // Where the wall doubles straight back the two normals cancel, and normalising their sum
        // would divide by zero, so the next segment's normal is used.
        m = glm::length(m) < 1e-4f ? n1 : glm::normalize(m);
        // A mitre has to be longer than half the thickness to keep the wall's width: 0.25 / 0.707
        // = 0.35 at a right angle. The floor of 0.3 caps it at 0.83, so sharp corners do not grow
        // spikes.
        side[i] = m * (kWallThickness * 0.5f / std::max(0.3f, glm::dot(m, n1)));
    }
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        // Three segments share a colour, which makes blocks about 6 long.
        const glm::vec4 c = (i / 3) % 2 ? a : b;
        const glm::vec2 l0 = pts[i] + side[i], l1 = pts[j] + side[j], r0 = pts[i] - side[i],
                        r1 = pts[j] - side[j];
        const glm::vec2 nrm(-(pts[j] - pts[i]).y, (pts[j] - pts[i]).x);
        MeshKit::Quad(out, {l0.x, 0, l0.y}, {l1.x, 0, l1.y}, {l1.x, height, l1.y}, {l0.x, height, l0.y},
                      {nrm.x, 0, nrm.y}, c);
        MeshKit::Quad(out, {r0.x, 0, r0.y}, {r1.x, 0, r1.y}, {r1.x, height, r1.y}, {r0.x, height, r0.y},
                      {-nrm.x, 0, -nrm.y}, MeshKit::Shade(c, 0.9f));
        MeshKit::Quad(out, {l0.x, height, l0.y}, {l1.x, height, l1.y}, {r1.x, height, r1.y},
                      {r0.x, height, r0.y}, Up(), MeshKit::Shade(c, 1.05f));
    }
}

// A column of tyres: one banded tube with a dark top.
void AddTyreColumn(MeshData& out, const glm::mat4& pose, float radius, int tyres, const glm::vec4* colours) {
    constexpr int kSides = 7;
    constexpr float kTyre = 0.32f;
    // Built upright at the origin and posed once as a whole, so the sides and the top stay
    // together.
    MeshData col;
    for (int band = 0; band < tyres; ++band) {
        const float y0 = band * kTyre, y1 = y0 + kTyre;
        for (int s = 0; s < kSides; ++s) {
            const float a0 = 6.2831853f * s / kSides, a1 = 6.2831853f * (s + 1) / kSides;
            const glm::vec3 p0(std::cos(a0) * radius, 0, std::sin(a0) * radius),
                p1(std::cos(a1) * radius, 0, std::sin(a1) * radius);
            // One normal for the whole side, pointing out through its middle, so each of the seven
            // sides is lit as a flat face.
            const glm::vec3 mid = glm::normalize(p0 + p1);
            // `colours` must hold three entries; a taller column repeats them from the bottom up.
            MeshKit::Quad(col, p0 + glm::vec3(0, y0, 0), p1 + glm::vec3(0, y0, 0), p1 + glm::vec3(0, y1, 0),
                          p0 + glm::vec3(0, y1, 0), mid, colours[band % 3]);
        }
    }
    MeshKit::Put(
        col,
        MeshKit::Disc({radius * 0.98f, radius * 0.98f}, kSides, tyres * kTyre, MeshKit::Shade(kBlack, 0.6f)),
        glm::mat4(1.0f));
    MeshKit::Put(out, col, pose);
}

}  // namespace

// Moves a colour away from its own grey when `saturation` is above 1, and leaves it as it is at 1.
// With 1.2, (0.6, 0.4, 0.2) has grey 0.4 and becomes (0.64, 0.4, 0.16). The clamp catches channels
// pushed out of range.
glm::vec4 TrackMeshes::Vivid(const glm::vec3& c, float saturation) {
    const float grey = (c.r + c.g + c.b) / 3.0f;
    return {glm::clamp(glm::mix(glm::vec3(grey), c, saturation), 0.0f, 1.0f), 1.0f};
}

// Places points at equal distances along a closed loop, starting at its first point and not
// repeating that point at the end. The original corners are not kept unless a sample happens to
// land on them.
std::vector<glm::vec2> TrackMeshes::Resample(const std::vector<glm::vec2>& loop, float step) {
    std::vector<glm::vec2> out;
    // Written as a negated comparison so that a NaN step is turned away as well; the loop then
    // comes back unchanged.
    if (loop.size() < 2 || !(step > 0.0f)) return loop;
    float total = 0.0f;
    for (size_t i = 0; i < loop.size(); ++i) total += glm::distance(loop[i], loop[(i + 1) % loop.size()]);
    // The step is adjusted so that a whole number of them closes the loop: length 100 with step 7
    // gives 14 points 7.14 apart. Three is the fewest that still enclose an area.
    const int count = std::max(3, static_cast<int>(std::round(total / step)));
    const float spacing = total / static_cast<float>(count);
    size_t seg = 0;
    float segStart = 0.0f;
    for (int k = 0; k < count; ++k) {
        const float at = spacing * static_cast<float>(k);
        float len = glm::distance(loop[seg], loop[(seg + 1) % loop.size()]);
        // `at` only grows, so the walk continues from the last segment instead of starting over.
        // It stops at the closing segment, and the clamp below absorbs rounding there.
        while (segStart + len < at && seg + 1 < loop.size()) {
            segStart += len;
            ++seg;
            len = glm::distance(loop[seg], loop[(seg + 1) % loop.size()]);
        }
        const float f = len > 0.0f ? std::clamp((at - segStart) / len, 0.0f, 1.0f) : 0.0f;
        out.push_back(glm::mix(loop[seg], loop[(seg + 1) % loop.size()], f));
    }
    return out;
}

// Finish line and ground are added for every track. An arena gets its paved floor between them, a
// circuit its grid, lines, kerbs, road and verges; a circuit with fewer than three centre points
// gets neither.
MeshData TrackMeshes::Surface(const TrackData& t) {
    // Top layer first: the rasteriser then throws away what the upper layers cover before shading it.
    MeshData out;
    AddFinishLine(out, t);
    if (t.isArena) {
        AddArenaFloor(out, t);
    } else if (t.centerLine.size() >= 3) {
        const float half = t.width * 0.5f;
        const glm::vec4 road = Vivid(t.palette.road, 1.0f);
        const glm::vec4 roadAlt = MeshKit::Shade(road, 1.05f);
        const glm::vec4 verge = Vivid(t.palette.verge);
        const glm::vec4 kerb = Vivid(t.palette.kerb, 1.25f);
        // Three samplings of one loop: coarse for road, edge lines and verges, where fewer points
        // save triangles, finer for the kerbs and the middle line.
        const auto coarse = Resample(t.centerLine, 7.0f);
        const auto fine = Resample(t.centerLine, 1.6f);
        const auto dashes = Resample(t.centerLine, 3.0f);
        AddStartGrid(out, t);
        // The second stripe colour is the road's own, so every other stripe disappears and the
        // line looks dashed.
        AddRibbon(out, dashes, 0.22f, 0.0f, kLineY, kWhite, &road);
        for (float s : {-1.0f, 1.0f}) {
            // For a road 12 wide the edge line covers 5.45 to 5.65 from the middle and the kerb 6
            // to 7.1.
            AddRibbon(out, coarse, 0.2f, s * (half - 0.45f), kLineY, kWhite);
            AddRibbon(out, fine, kKerbWidth, s * (half + kKerbWidth * 0.5f), kKerbY, kerb, &kWhite);
        }
        // The extra 0.4 tucks the road 0.2 under each kerb, and the verges below start 0.2 inside
        // the kerb's outer edge, so no ground shows through the seams.
        AddRibbon(out, coarse, t.width + 0.4f, 0.0f, kRoadY, road, &roadAlt);
        for (float s : {-1.0f, 1.0f})
            AddRibbon(out, coarse, kVergeWidth, s * (half + kKerbWidth + kVergeWidth * 0.5f - 0.2f), kVergeY,
                      verge);
    }
    AddGround(out, t);
    return out;
}

MeshData TrackMeshes::Walls(const TrackData& t) {
    MeshData out;
    const glm::vec4 accent = Vivid(t.palette.accent, 1.2f);
    // Arena walls are 0.9 * 1.6 = 1.44 high, taller than those beside a road.
    for (const TrackWall& w : t.walls)
        AddWall(out, w.points, kWhite, accent, t.isArena ? kWallHeight * 1.6f : kWallHeight);
    return out;
}

MeshData TrackMeshes::Barriers(const TrackData& t) {
    MeshData out;
    const glm::vec4 kerb = Vivid(t.palette.kerb, 1.2f);
    for (size_t i = 0; i < t.barriers.size(); ++i) {
        const TrackBarrier& b = t.barriers[i];
        // The minimum of 0.3 keeps the division below finite and stops a thin barrier from turning
        // into a great many tiny columns.
        const float across = std::max(0.3f, std::min(b.size.x, b.size.y));
        const bool alongZ = b.size.y >= b.size.x;
        const float length = std::max(b.size.x, b.size.y);
        // One column for each stretch about as long as the barrier is wide. A size of 1 by 4 gives
        // four columns, at -1.5, -0.5, 0.5 and 1.5 along the longer side.
        const int columns = std::max(1, static_cast<int>(std::round(length / across)));
        const float radius = across * kTyreRadiusShare;
        // Only the middle tyre changes colour, between kerb and white from one barrier to the
        // next.
        const glm::vec4 colours[3] = {kBlack, i % 2 ? kWhite : kerb, kBlack};
        for (int k = 0; k < columns; ++k) {
            const float along = -length * 0.5f + (k + 0.5f) * length / columns;
            const glm::vec3 local = alongZ ? glm::vec3(0, 0, along) : glm::vec3(along, 0, 0);
            // The local offset is applied first, so the row turns with the barrier's heading about
            // its centre.
            AddTyreColumn(out, MeshKit::Pose(ToWorld(b.position), b.heading) * MeshKit::Pose(local), radius,
                          3, colours);
        }
    }
    return out;
}

MeshData TrackMeshes::FinishArch(const TrackData& t) {
    MeshData out;
    if (t.checkpoints.empty()) return out;
    const TrackCheckpoint& cp = t.checkpoints.back();
    // Puts the middle of each pillar 1.5 outside the road's edge: a width of 12 gives a span of
    // 15, with pillars at -7.5 and 7.5.
    const float span = (t.isArena ? cp.width : t.width) + 3.0f;
    const glm::mat4 at = MeshKit::Pose(ToWorld(cp.position), cp.heading);
    const glm::vec4 accent = Vivid(t.palette.accent, 1.2f);
    const glm::vec4 pillar{0.9f, 0.9f, 0.92f, 1.0f};
    constexpr float kHeight = 6.0f, kBeam = 1.5f;
    for (float s : {-1.0f, 1.0f}) {
        MeshKit::Put(out, MeshKit::Block({0.9f, kHeight, 0.9f}, pillar),
                     at * MeshKit::Pose({s * span * 0.5f, 0, 0}));
        MeshKit::Put(out, MeshKit::Block({1.4f, 0.5f, 1.4f}, accent),
                     at * MeshKit::Pose({s * span * 0.5f, 0, 0}));
    }
    MeshKit::Put(out, MeshKit::Block({span + 1.2f, kBeam, 0.8f}, accent),
                 at * MeshKit::Pose({0, kHeight, 0}));
    // A chequered band on both faces of the beam.
    const int cells = std::max(4, static_cast<int>(std::round((span + 1.2f) / 0.75f)));
    // The cells are stretched to fill the beam exactly: at span 15 it is 16.2 long and takes 22
    // cells of about 0.74.
    const float cw = (span + 1.2f) / cells, ch = 0.45f;
    // The beam is 0.8 deep, so 0.41 sets the squares 0.01 in front of each face and keeps them
    // from flickering against it.
    for (float face : {-0.41f, 0.41f}) {
        for (int row = 0; row < 2; ++row)
            for (int k = 0; k < cells; ++k) {
                const float x0 = -(span + 1.2f) * 0.5f + k * cw, y0 = kHeight + 0.3f + row * ch;
                const glm::vec3 a(x0, y0, face), b(x0 + cw, y0, face), c(x0 + cw, y0 + ch, face),
                    d(x0, y0 + ch, face);
                MeshData q;
                MeshKit::Quad(q, a, b, c, d, {0, 0, face}, (k + row) % 2 ? kBlack : kWhite);
                MeshKit::Put(out, q, at);
            }
    }
    return out;
}

// Sorts whole triangles into squares on the ground by their midpoint, without cutting any, so a
// tile's geometry may reach over its border. `remap` holds, for each tile, the new index of every
// source vertex already copied there.
std::vector<MeshData> TrackMeshes::Tiles(const MeshData& mesh, float tileSize) {
    std::map<std::pair<int, int>, MeshData> tiles;
    std::map<std::pair<int, int>, std::map<uint32_t, uint32_t>> remap;
    const float size = tileSize > 0.0f ? tileSize : 1e9f;
    // Leftover indices that do not make a full triangle are dropped, and so are triangles pointing
    // past the last position.
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t idx[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        if (idx[0] >= mesh.positions.size() || idx[1] >= mesh.positions.size() ||
            idx[2] >= mesh.positions.size())
            continue;
        const glm::vec3 mid =
            (mesh.positions[idx[0]] + mesh.positions[idx[1]] + mesh.positions[idx[2]]) / 3.0f;
        // Floor rather than a plain cast, which rounds towards zero: with size 40, midpoints at -5
        // and 5 go to cells -1 and 0 instead of sharing cell 0.
        const std::pair<int, int> key{static_cast<int>(std::floor(mid.x / size)),
                                      static_cast<int>(std::floor(mid.z / size))};
        MeshData& tile = tiles[key];
        auto& map = remap[key];
        for (uint32_t i : idx) {
            // The vertex count before the copy is the new vertex's index. A vertex used again in
            // the same tile is found here and shared; one used by two tiles is copied into both.
            auto [it, fresh] = map.emplace(i, static_cast<uint32_t>(tile.positions.size()));
            if (fresh) {
                tile.positions.push_back(mesh.positions[i]);
                // Only positions are range-checked above, so the mesh must carry a normal and a
                // colour for each position.
                tile.normals.push_back(mesh.normals[i]);
                tile.colors.push_back(mesh.colors[i]);
            }
            tile.indices.push_back(it->second);
        }
    }
    std::vector<MeshData> out;
    // The map is ordered by x cell and then z cell, so the same mesh gives its tiles in the same
    // order each time.
    for (auto& [key, tile] : tiles)
        if (!tile.Empty()) out.push_back(std::move(tile));
    return out;
}
