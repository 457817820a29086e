/*
 * Builds small coloured meshes by appending vertices and indices to a MeshData. Block and Pyramid
 * reuse the engine's builder shapes, while Quad, Gable and Disc write positions, normals and
 * colours in step so that one index fits all three. No state is kept between calls.
 */
#include "scenes/MeshKit.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

using tw::MeshData;

// Each call multiplies on the right, so a vertex meets them in reverse: scaled first, then rolled,
// pitched, yawed and moved last. Scale therefore works along the part's own axes.
glm::mat4 MeshKit::Pose(const glm::vec3& position, float yaw, const glm::vec3& scale, float pitch,
                        float roll) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
    m = glm::rotate(m, glm::radians(yaw), glm::vec3(0, 1, 0));
    m = glm::rotate(m, glm::radians(pitch), glm::vec3(1, 0, 0));
    m = glm::rotate(m, glm::radians(roll), glm::vec3(0, 0, 1));
    return glm::scale(m, scale);
}

void MeshKit::Put(MeshData& into, const MeshData& part, const glm::mat4& pose) {
    tw::MeshBuilder::Append(into, part, pose);
}

MeshData MeshKit::Block(const glm::vec3& size, const glm::vec4& colour) {
    MeshData out;
    // Half the height lifts the centred box: a height of 0.3 runs from 0 to 0.3 instead of -0.15
    // to 0.15.
    tw::MeshBuilder::Append(out, tw::MeshBuilder::Box(size, colour),
                            glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, size.y * 0.5f, 0.0f)));
    return out;
}

void MeshKit::Quad(MeshData& into, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                   const glm::vec3& d, const glm::vec3& facing, const glm::vec4& colour) {
    glm::vec3 n = glm::cross(b - a, c - a);
    // If a, b and c lie on one line the cross product is zero and cannot be normalised, so
    // `facing` stands in and must not be zero itself.
    if (glm::length(n) < 1e-9f) n = facing;
    n = glm::normalize(n);
    // Corners (0,0,0), (1,0,0), (1,0,1) give the normal (0,-1,0). With `facing` up the dot product
    // is -1, so both the normal and the winding are turned over; they must change together.
    const bool flip = glm::dot(n, facing) < 0.0f;
    if (flip) n = -n;
    const uint32_t base = static_cast<uint32_t>(into.positions.size());
    for (const glm::vec3& p : {a, b, c, d}) {
        into.positions.push_back(p);
        into.normals.push_back(n);
        into.colors.push_back(colour);
    }
    if (flip)
        into.indices.insert(into.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    else
        into.indices.insert(into.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

MeshData MeshKit::Gable(const glm::vec3& size, const glm::vec4& colour) {
    MeshData out;
    const float w = size.x * 0.5f, h = size.y, l = size.z * 0.5f;
    const glm::vec3 ridgeF(0, h, l), ridgeB(0, h, -l);
    // Two sloping faces, two gable ends, the floor.
    Quad(out, {-w, 0, -l}, {-w, 0, l}, ridgeF, ridgeB, {-h, w, 0}, colour);
    // The vector (h, w, 0) is at right angles to the slope's direction (-w, h, 0), as -hw + wh =
    // 0.
    Quad(out, {w, 0, -l}, {w, 0, l}, ridgeF, ridgeB, {h, w, 0}, colour);
    const glm::vec4 end = Shade(colour, 0.85f);
    for (float z : {l, -l}) {
        const uint32_t base = static_cast<uint32_t>(out.positions.size());
        const glm::vec3 n(0, 0, z > 0 ? 1.0f : -1.0f);
        for (const glm::vec3& p : {glm::vec3(-w, 0, z), glm::vec3(w, 0, z), glm::vec3(0, h, z)}) {
            out.positions.push_back(p);
            out.normals.push_back(n);
            out.colors.push_back(end);
        }
        // The same corner order looks mirrored from behind, so the back end swaps two indices to
        // face outwards.
        if (z > 0)
            out.indices.insert(out.indices.end(), {base, base + 1, base + 2});
        else
            out.indices.insert(out.indices.end(), {base, base + 2, base + 1});
    }
    return out;
}

MeshData MeshKit::Pyramid(float width, float height, const glm::vec4& colour) {
    MeshData out;
    // The builder's four-sided cone has its corners on the axes; turned an eighth it sits square.
    Put(out, tw::MeshBuilder::Cone(width * 0.70710678f, height, 4, colour), Pose({}, 45.0f));
    return out;
}

MeshData MeshKit::Disc(const glm::vec2& radii, int segments, float y, const glm::vec4& colour) {
    MeshData out;
    const int n = std::max(3, segments);
    const glm::vec3 up(0, 1, 0);
    out.positions.push_back({0, y, 0});
    out.normals.push_back(up);
    out.colors.push_back(colour);
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        out.positions.push_back({std::cos(a) * radii.x, y, std::sin(a) * radii.y});
        out.normals.push_back(up);
        out.colors.push_back(colour);
    }
    for (int i = 0; i < n; ++i) {
        // Rim vertices start at 1 because 0 is the centre. The modulo closes the ring: with n = 3,
        // the last triangle joins 3 back to 1.
        const uint32_t a = 1 + static_cast<uint32_t>(i), b = 1 + static_cast<uint32_t>((i + 1) % n);
        // Counter-clockwise seen from above (+y).
        out.indices.insert(out.indices.end(), {0u, b, a});
    }
    return out;
}

glm::vec4 MeshKit::Shade(const glm::vec4& colour, float k) {
    return {glm::clamp(glm::vec3(colour) * k, 0.0f, 1.0f), colour.a};
}

float MeshKit::Noise(int32_t a, int32_t b, int32_t c) {
    uint32_t h = static_cast<uint32_t>(a) * 0x8da6b343u ^ static_cast<uint32_t>(b) * 0xd8163841u ^
                 static_cast<uint32_t>(c) * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // A float holds 24 bits exactly, so the largest result, 16777215 / 16777216, stays below 1.
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000u);
}
