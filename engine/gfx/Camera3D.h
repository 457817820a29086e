#pragma once
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace tw {

// What one 3D pass sees: view and projection, the part of the target it covers, and how it
// clears. The scene graph's camera component fills one of these each frame.
struct Camera3D {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    // Normalised viewport (x, y from the bottom-left, width, height) within the target.
    glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};
    bool clearColor = true;
    bool clearDepth = true;
    // The sky.
    glm::vec4 background{0.53f, 0.75f, 0.92f, 1.0f};

    void LookAt(const glm::vec3& eye, const glm::vec3& target, const glm::vec3& up = {0.0f, 1.0f, 0.0f});
    void SetPerspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    // Derived from the view matrix, so it can never disagree with it.
    glm::vec3 Position() const;
};

}  // namespace tw
