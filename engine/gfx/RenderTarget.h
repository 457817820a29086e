#pragma once
#include <glm/vec2.hpp>

#include "engine/gfx/GlFunctions.h"
#include "engine/gfx/Texture.h"

namespace tw {

// An offscreen framebuffer: colour texture (drawable afterwards, e.g. the minimap) plus a
// depth buffer. Move-only.
class RenderTarget {
  public:
    RenderTarget() = default;
    // Invalid (and one error line in the log) when the driver rejects the framebuffer.
    // `filter` is how the colour texture is read when drawn (nearest for a copy at its own size),
    // `order` how it is stored (see TexelOrder).
    static RenderTarget Create(const GlFunctions& gl, int width, int height,
                               TextureFilter filter = TextureFilter::Linear,
                               TexelOrder order = TexelOrder::Rgba);
    ~RenderTarget() { Destroy(); }
    RenderTarget(RenderTarget&& other) noexcept;
    RenderTarget& operator=(RenderTarget&& other) noexcept;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    void Destroy();
    bool IsValid() const { return framebuffer_ != 0; }
    unsigned Framebuffer() const { return framebuffer_; }
    const Texture& Color() const { return color_; }
    glm::ivec2 Size() const { return color_.Size(); }

    // Binds `target` for drawing (null: the window's framebuffer) with a full viewport.
    static void Bind(const GlFunctions& gl, const RenderTarget* target, glm::ivec2 windowSize);

  private:
    const GlFunctions* gl_ = nullptr;
    unsigned framebuffer_ = 0;
    unsigned depth_ = 0;
    Texture color_;
};

}  // namespace tw
