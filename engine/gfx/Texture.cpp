#include "engine/gfx/Texture.h"

#include <utility>

#include "engine/Log.h"

namespace tw {
namespace {

unsigned Allocate(const GlFunctions& gl, int width, int height, const void* pixels, TextureFilter filter) {
    GLuint id = 0;
    gl.GenTextures(1, &id);
    gl.BindTexture(GL_TEXTURE_2D, id);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    const GLint mag = filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    const GLint min = filter == TextureFilter::Nearest     ? GL_NEAREST
                      : filter == TextureFilter::Mipmapped ? GL_LINEAR_MIPMAP_LINEAR
                                                           : GL_LINEAR;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (filter == TextureFilter::Mipmapped) gl.GenerateMipmap(GL_TEXTURE_2D);
    return id;
}

}  // namespace

Texture Texture::FromImage(const GlFunctions& gl, const Image& image, TextureFilter filter) {
    Texture t;
    if (image.Empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        Log::Error("texture not created: empty or inconsistent image");
        return t;
    }
    t.gl_ = &gl;
    t.width_ = image.width;
    t.height_ = image.height;
    t.mipmapped_ = filter == TextureFilter::Mipmapped;
    t.id_ = Allocate(gl, image.width, image.height, image.rgba.data(), filter);
    return t;
}

Texture Texture::Blank(const GlFunctions& gl, int width, int height) {
    Texture t;
    if (width <= 0 || height <= 0) return t;
    t.gl_ = &gl;
    t.width_ = width;
    t.height_ = height;
    t.bottomUp_ = true;
    t.id_ = Allocate(gl, width, height, nullptr, TextureFilter::Linear);
    return t;
}

Texture::Texture(Texture&& other) noexcept
    : gl_(std::exchange(other.gl_, nullptr)),
      id_(std::exchange(other.id_, 0)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      bottomUp_(std::exchange(other.bottomUp_, false)),
      mipmapped_(std::exchange(other.mipmapped_, false)) {}

Texture& Texture::operator=(Texture&& other) noexcept {
    if (this != &other) {
        Destroy();
        gl_ = std::exchange(other.gl_, nullptr);
        id_ = std::exchange(other.id_, 0);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        bottomUp_ = std::exchange(other.bottomUp_, false);
        mipmapped_ = std::exchange(other.mipmapped_, false);
    }
    return *this;
}

bool Texture::Update(const Image& image) {
    if (!id_ || image.width != width_ || image.height != height_ ||
        image.rgba.size() != static_cast<size_t>(width_) * height_ * 4) {
        Log::Error("texture update refused: size differs");
        return false;
    }
    gl_->BindTexture(GL_TEXTURE_2D, id_);
    gl_->PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_->TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    if (mipmapped_) gl_->GenerateMipmap(GL_TEXTURE_2D);
    bottomUp_ = false;
    return true;
}

void Texture::Destroy() {
    if (gl_ && id_) gl_->DeleteTextures(1, &id_);
    id_ = 0;
    gl_ = nullptr;
    width_ = height_ = 0;
}

}  // namespace tw
