#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace tw {

// A perspective view of the scene onto the screen or into a named render target.
class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1500.0f;
    glm::vec4 clearColor{0.45f, 0.65f, 0.9f, 1.0f};
    bool orthographic = false;
    float orthographicSize = 50.0f;  // half height in world units
    std::string targetTexture;       // empty: the screen
    glm::vec4 viewportRect{0.0f, 0.0f, 1.0f, 1.0f};
    int depth = 0;

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    // World point to screen pixels (origin top left); z < 0 when behind the camera.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world, float screenWidth, float screenHeight) const;
};

// Draws a mesh with a tint at its object's transform.
struct MeshData;
class MeshRenderer : public Component {
public:
    std::shared_ptr<const MeshData> mesh;
    glm::vec4 tint{1.0f};
    bool unlit = false;
};

}  // namespace tw
