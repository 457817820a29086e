#pragma once
#include <memory>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/Camera3D.h"
#include "engine/gfx/GlContext.h"
#include "engine/gfx/GpuMesh.h"
#include "engine/gfx/Lighting.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/ShaderProgram.h"
#include "engine/gfx/Texture.h"

namespace tw {

// Draws lit, vertex-coloured meshes: per-vertex colour times a tint (times a texture, for a mesh
// with texture coordinates), sun + ambient, fog.
class Renderer3D {
  public:
    explicit Renderer3D(const GlContext& context);
    bool IsValid() const { return shader_->IsValid(); }

    GpuMesh Upload(const MeshData& mesh) const { return GpuMesh::Upload(gl_, mesh); }

    // Starts a pass into `target` (null: the window, whose drawable is `windowSize` pixels),
    // clearing as the camera says.
    void Begin(const Camera3D& camera, const Lighting& lighting, const RenderTarget* target,
               glm::ivec2 windowSize);
    // A tint with alpha below one is blended and does not write depth; draw those last.
    // `texture` (null: none) is sampled at the mesh's coordinates mapped into `uvRect` (x0, y0, x1, y1
    // of the picture within the texture, as an atlas holds it).
    void Draw(const GpuMesh& mesh, const glm::mat4& model, const glm::vec4& tint = glm::vec4(1.0f),
              const Texture* texture = nullptr, const glm::vec4& uvRect = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    void End();

    struct Stats {
        int drawCalls = 0;
        int triangles = 0;
    };
    // Counts since the last Begin.
    const Stats& PassStats() const { return stats_; }

  private:
    const GlFunctions& gl_;
    std::unique_ptr<ShaderProgram> shader_;
    int uModel_ = -1, uViewProj_ = -1, uNormalMatrix_ = -1, uTint_ = -1;
    int uSunDir_ = -1, uSunColor_ = -1, uAmbient_ = -1, uFogColor_ = -1, uFogStart_ = -1, uFogScale_ = -1;
    int uCameraPos_ = -1;
    int uTexture_ = -1, uUseTexture_ = -1, uUvRect_ = -1;
    bool active_ = false;
    Stats stats_;
};

}  // namespace tw
