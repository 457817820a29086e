#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/gfx/MeshBuilder.h"
#include "engine/gfx/MeshData.h"

// Small shapes and placing helpers the game's meshes are assembled from. Angles are degrees; a yaw
// turns as headings do (0 faces +z, 90 faces +x).
class MeshKit {
  public:
    MeshKit() = delete;

    // Translate, then yaw, then pitch about x, then scale.
    static glm::mat4 Pose(const glm::vec3& position, float yawDegrees = 0.0f,
                          const glm::vec3& scale = glm::vec3(1.0f), float pitchDegrees = 0.0f,
                          float rollDegrees = 0.0f);
    // Adds `part` at `pose`.
    static void Put(tw::MeshData& into, const tw::MeshData& part, const glm::mat4& pose);
    // A box standing on y = 0 (the builder's box is centred).
    static tw::MeshData Block(const glm::vec3& size, const glm::vec4& colour);
    // A roof: a triangular prism, its ridge along z, standing on y = 0, `size` = (width, height, length).
    static tw::MeshData Gable(const glm::vec3& size, const glm::vec4& colour);
    // A four-sided pyramid standing on y = 0 with a square base of `width`.
    static tw::MeshData Pyramid(float width, float height, const glm::vec4& colour);
    // A quad with its face towards `facing` (corners in order around it).
    static void Quad(tw::MeshData& into, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                     const glm::vec3& d, const glm::vec3& facing, const glm::vec4& colour);
    // A flat disc (or ellipse) facing up at height y.
    static tw::MeshData Disc(const glm::vec2& radii, int segments, float y, const glm::vec4& colour);

    static glm::vec4 Shade(const glm::vec4& colour, float k);
    static glm::vec4 Rgba(const glm::vec3& colour, float a = 1.0f) { return {colour, a}; }
    // A repeatable random value in [0, 1) from a few integers.
    static float Noise(int32_t a, int32_t b = 0, int32_t c = 0);
};
