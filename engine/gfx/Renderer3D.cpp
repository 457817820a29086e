/*
 * Draws meshes one GL call at a time with a single shader for sun, ambient light and fog. Begin
 * picks the target, clears the camera's rectangle and sets what holds for the whole pass; Draw
 * adds the values of one mesh, and End closes the pass. Draw relies on the state from Begin and
 * puts back the blending and depth writes it changes. Nothing is sorted, so callers should draw
 * opaque meshes first and translucent ones from far to near.
 */
#include "engine/gfx/Renderer3D.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace tw {
namespace {

const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vColor = aColor;
    vUv = aUv;
    gl_Position = uViewProj * world;
}
)";

// Clamping vUv before the mix keeps texture lookups inside uUvRect, so a mesh can show one part of
// a shared picture. Fog changes the colour but leaves alpha alone.
const char* kFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
uniform vec4 uTint;
uniform sampler2D uTexture;
uniform float uUseTexture;
uniform vec4 uUvRect;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogScale;
uniform vec3 uCameraPos;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec4 base = vColor * uTint;
    if (uUseTexture > 0.5) base *= texture(uTexture, mix(uUvRect.xy, uUvRect.zw, clamp(vUv, 0.0, 1.0)));
    vec3 lit = base.rgb * (uAmbient + uSunColor * max(dot(n, uSunDir), 0.0));
    float fog = clamp((length(vWorldPos - uCameraPos) - uFogStart) * uFogScale, 0.0, 1.0);
    fragColor = vec4(mix(lit, uFogColor, fog), base.a);
}
)";

}  // namespace

Renderer3D::Renderer3D(const GlContext& context)
    : gl_(context.Gl()), shader_(std::make_unique<ShaderProgram>(context, kVertex, kFragment)) {
    const ShaderProgram& s = *shader_;
    uModel_ = s.Uniform("uModel");
    uViewProj_ = s.Uniform("uViewProj");
    uNormalMatrix_ = s.Uniform("uNormalMatrix");
    uTint_ = s.Uniform("uTint");
    uSunDir_ = s.Uniform("uSunDir");
    uSunColor_ = s.Uniform("uSunColor");
    uAmbient_ = s.Uniform("uAmbient");
    uFogColor_ = s.Uniform("uFogColor");
    uFogStart_ = s.Uniform("uFogStart");
    uFogScale_ = s.Uniform("uFogScale");
    uCameraPos_ = s.Uniform("uCameraPos");
    uTexture_ = s.Uniform("uTexture");
    uUseTexture_ = s.Uniform("uUseTexture");
    uUvRect_ = s.Uniform("uUvRect");
}

void Renderer3D::Begin(const Camera3D& camera, const Lighting& lighting, const RenderTarget* target,
                       glm::ivec2 windowSize) {
    stats_ = {};
    const glm::ivec2 size = target ? target->Size() : windowSize;
    gl_.BindFramebuffer(GL_FRAMEBUFFER, target ? target->Framebuffer() : 0);
    const glm::vec4 vp = camera.viewport;
    // The camera's viewport is in fractions of the target: (0.5, 0, 0.5, 1) on 1280x720 gives x =
    // 640, y = 0, w = 640, h = 720, the right half.
    const GLint x = static_cast<GLint>(std::lround(vp.x * size.x));
    const GLint y = static_cast<GLint>(std::lround(vp.y * size.y));
    const GLsizei w = static_cast<GLsizei>(std::lround(vp.z * size.x));
    const GLsizei h = static_cast<GLsizei>(std::lround(vp.w * size.y));
    gl_.Viewport(x, y, w, h);
    // Clearing honours the scissor box, which keeps a sub-viewport camera inside its rectangle.
    gl_.Enable(GL_SCISSOR_TEST);
    gl_.Scissor(x, y, w, h);
    GLbitfield clear = 0;
    if (camera.clearColor) {
        gl_.ClearColor(camera.background.x, camera.background.y, camera.background.z, camera.background.w);
        // Clearing obeys the write masks, so colour and depth writes are enabled before their
        // buffers are cleared.
        gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    if (camera.clearDepth) {
        gl_.DepthMask(GL_TRUE);
        clear |= GL_DEPTH_BUFFER_BIT;
    }
    if (clear) gl_.Clear(clear);

    // Checked after the clear, so the background still appears when the shader is invalid.
    active_ = shader_->IsValid();
    if (!active_) return;
    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LEQUAL);
    gl_.DepthMask(GL_TRUE);
    gl_.Enable(GL_CULL_FACE);
    gl_.CullFace(GL_BACK);
    gl_.FrontFace(GL_CCW);
    gl_.Disable(GL_BLEND);
    shader_->Use();
    const glm::mat4 viewProj = camera.projection * camera.view;
    gl_.UniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    // The shader needs the direction towards the sun, hence the minus. A direction of almost no
    // length can't be normalised and is replaced by a sun straight overhead.
    const glm::vec3 toSun = glm::length(lighting.sunDirection) > 1e-6f
                                ? -glm::normalize(lighting.sunDirection)
                                : glm::vec3(0.0f, 1.0f, 0.0f);
    gl_.Uniform3fv(uSunDir_, 1, glm::value_ptr(toSun));
    gl_.Uniform3fv(uSunColor_, 1, glm::value_ptr(lighting.sunColor));
    gl_.Uniform3fv(uAmbient_, 1, glm::value_ptr(lighting.ambientColor));
    gl_.Uniform3fv(uFogColor_, 1, glm::value_ptr(lighting.fogColor));
    // The shader multiplies by a scale instead of dividing. From 60 to 220 the scale is 1/160, so
    // a point 140 away is half fogged; a scale of zero turns fog off and avoids dividing by an
    // empty range.
    const bool fog = lighting.fogEnd > lighting.fogStart;
    gl_.Uniform1f(uFogStart_, fog ? lighting.fogStart : 0.0f);
    gl_.Uniform1f(uFogScale_, fog ? 1.0f / (lighting.fogEnd - lighting.fogStart) : 0.0f);
    const glm::vec3 eye = camera.Position();
    gl_.Uniform3fv(uCameraPos_, 1, glm::value_ptr(eye));
}

void Renderer3D::Draw(const GpuMesh& mesh, const glm::mat4& model, const glm::vec4& tint,
                      const Texture* texture, const glm::vec4& uvRect) {
    if (!active_ || !mesh.IsValid()) return;
    const glm::mat3 linear(model);
    const float det = glm::determinant(linear);
    // A zero scale draws nothing and has no inverse for the normals.
    if (!(std::abs(det) > 1e-12f)) return;
    // The tint's alpha alone decides; alpha from vertex colours or the texture doesn't switch
    // blending on.
    const bool translucent = tint.w < 0.999f;
    if (translucent) {
        gl_.Enable(GL_BLEND);
        gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // A translucent mesh is tested against depth but doesn't write it, so it can't hide what
        // is drawn after it.
        gl_.DepthMask(GL_FALSE);
    }
    // A mirroring transform reverses the winding; keep the outside faces as the front.
    gl_.FrontFace(det < 0.0f ? GL_CW : GL_CCW);
    // The inverse transpose keeps normals perpendicular to the surface under uneven scaling:
    // stretching x by 2 halves a normal's x. The shader restores the length.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    gl_.UniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(model));
    gl_.UniformMatrix3fv(uNormalMatrix_, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    gl_.Uniform4fv(uTint_, 1, glm::value_ptr(tint));
    // Without texture coordinates or a valid texture, the mesh falls back to its vertex colours
    // and tint.
    const bool textured = texture && texture->IsValid() && mesh.HasUvs();
    gl_.Uniform1f(uUseTexture_, textured ? 1.0f : 0.0f);
    if (textured) {
        gl_.ActiveTexture(GL_TEXTURE0);
        gl_.BindTexture(GL_TEXTURE_2D, texture->Id());
        gl_.Uniform1i(uTexture_, 0);
        gl_.Uniform4fv(uUvRect_, 1, glm::value_ptr(uvRect));
    }
    gl_.BindVertexArray(mesh.VertexArray());
    // The null pointer is an offset of zero into the index buffer recorded in the mesh's vertex
    // array.
    gl_.DrawElements(GL_TRIANGLES, mesh.IndexCount(), mesh.IndexType(), nullptr);
    // The next opaque mesh expects blending off and depth writes on, and Draw sets neither for it.
    if (translucent) {
        gl_.Disable(GL_BLEND);
        gl_.DepthMask(GL_TRUE);
    }
    // Meshes skipped by the early returns aren't counted.
    ++stats_.drawCalls;
    stats_.triangles += mesh.TriangleCount();
}

void Renderer3D::End() {
    gl_.BindVertexArray(0);
    // Begin leaves the scissor box on; left enabled it would also cut later clears and drawing to
    // this camera's rectangle.
    gl_.Disable(GL_SCISSOR_TEST);
    active_ = false;
}

}  // namespace tw
