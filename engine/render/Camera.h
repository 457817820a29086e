#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/render/Material.h"

namespace tw {

// A perspective (or orthographic) view of the scene onto the screen or into a named render target.
// The world is left-handed as the transforms are (x right, y up, z forward); the matrices below
// take it to GL's right-handed clip space, so they mirror x and reverse the winding of triangles.
class Camera : public Component {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1500.0f;
    glm::vec4 clearColor{0.45f, 0.65f, 0.9f, 1.0f};
    bool orthographic = false;
    float orthographicSize = 50.0f;                  // half height in world units
    std::string targetTexture;                       // empty: the screen
    glm::vec4 viewportRect{0.0f, 0.0f, 1.0f, 1.0f};  // x, y from the bottom left, width, height
    int depth = 0;
    unsigned cullingMask = ~0u;  // bit n set: draws mesh renderers on layer n
    // Instead of a flat clear: clearColor overhead fading into the fog colour at the horizon.
    bool skyGradient = false;

    // World to view space: x right, y up, looking down -z.
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    // World point to screen pixels (origin top left); z is the distance along the view, negative
    // when the point is behind the camera.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world, float screenWidth, float screenHeight) const;
};

// Draws a mesh with a tint and a material at its object's transform. The mesh must not change once it is
// shared with a renderer (the renderer keeps its upload for as long as the mesh lives).
struct MeshData;
class MeshRenderer : public Component {
  public:
    static constexpr int kMaxLayer = 31;

    std::shared_ptr<const MeshData> mesh;
    glm::vec4 tint{1.0f};  // alpha below one blends and is drawn after everything opaque
    bool unlit = false;    // shows its colours as they are, whatever the light
    int layer = 0;         // 0..kMaxLayer, matched against Camera::cullingMask
    int renderQueue = 0;   // lower first; equal queues draw nearest first
    // May be shared with other renderers; null draws with the tint alone.
    std::shared_ptr<Material> sharedMaterial;

    // This renderer's own material: on first use a copy of the shared one (or a fresh one) that
    // replaces it here only, so changing it leaves every other renderer as it was.
    Material& material();
    bool HasOwnMaterial() const { return sharedMaterial && sharedMaterial == instance_; }
    // The colour the mesh is drawn with: the tint times the material's colour.
    glm::vec4 DrawColor() const { return sharedMaterial ? tint * sharedMaterial->color : tint; }

  private:
    std::shared_ptr<Material> instance_;
};

}  // namespace tw
