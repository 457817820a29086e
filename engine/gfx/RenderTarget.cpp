/*
 * Builds a framebuffer from a colour texture and a 24-bit depth renderbuffer, and passes ownership
 * of the GL names on by move. A target is valid exactly while its framebuffer name is non-zero, so
 * both failure paths in Create return one with that name at zero. The GL function table travels
 * with the names, because Destroy can delete them only through it.
 */
#include "engine/gfx/RenderTarget.h"

#include <string>
#include <utility>

#include "engine/Log.h"

namespace tw {

RenderTarget RenderTarget::Create(const GlFunctions& gl, int width, int height, TextureFilter filter,
                                  TexelOrder order) {
    RenderTarget rt;
    if (width <= 0 || height <= 0) {
        Log::Error("render target not created: size " + std::to_string(width) + "x" + std::to_string(height));
        return rt;
    }
    // Set before any name is generated, so that Destroy can release everything if the completeness
    // check fails.
    rt.gl_ = &gl;
    rt.color_ = Texture::Blank(gl, width, height, filter, order);
    gl.GenRenderbuffers(1, &rt.depth_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, rt.depth_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl.GenFramebuffers(1, &rt.framebuffer_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, rt.framebuffer_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rt.color_.Id(), 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rt.depth_);
    const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    // The window's framebuffer is bound again whether or not the check passed.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("render target incomplete, status " + std::to_string(status));
        rt.Destroy();
    }
    return rt;
}

RenderTarget::RenderTarget(RenderTarget&& other) noexcept
    : gl_(std::exchange(other.gl_, nullptr)),
      framebuffer_(std::exchange(other.framebuffer_, 0)),
      depth_(std::exchange(other.depth_, 0)),
      color_(std::move(other.color_)) {}

RenderTarget& RenderTarget::operator=(RenderTarget&& other) noexcept {
    if (this != &other) {
        // Releases the names held so far; overwriting them would leak the GL objects.
        Destroy();
        gl_ = std::exchange(other.gl_, nullptr);
        framebuffer_ = std::exchange(other.framebuffer_, 0);
        depth_ = std::exchange(other.depth_, 0);
        color_ = std::move(other.color_);
    }
    return *this;
}

void RenderTarget::Destroy() {
    if (gl_) {
        if (framebuffer_) gl_->DeleteFramebuffers(1, &framebuffer_);
        if (depth_) gl_->DeleteRenderbuffers(1, &depth_);
    }
    // With the names at zero, the destructor running after an explicit Destroy deletes no
    // framebuffer or renderbuffer again.
    framebuffer_ = depth_ = 0;
    color_.Destroy();
    gl_ = nullptr;
}

void RenderTarget::Bind(const GlFunctions& gl, const RenderTarget* target, glm::ivec2 windowSize) {
    const glm::ivec2 size = target ? target->Size() : windowSize;
    gl.BindFramebuffer(GL_FRAMEBUFFER, target ? target->Framebuffer() : 0);
    gl.Viewport(0, 0, size.x, size.y);
}

}  // namespace tw
