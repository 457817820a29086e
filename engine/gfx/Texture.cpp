/*
 * Creates, refills and frees 2D GL textures behind a move-only handle. The three factories check
 * their sizes, record what a later update must know, and hand the work to one allocator, which
 * uploads level 0, sets sampling and, for mipmapped filtering, has the smaller levels averaged on
 * the CPU. A factory that refuses its input returns an empty handle with id 0, so callers test
 * IsValid. Uploads go through the current texture binding, so creating or updating a texture
 * leaves it bound in place of the previous one.
 */
#include "engine/gfx/Texture.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace tw {
namespace {

// How a texture's texels are laid out in memory and in GL.
struct Layout {
    // Also the number of bytes averaged separately per texel when the smaller levels are made.
    int channels;  // bytes a texel
    GLint internalFormat;
    GLenum format;
};
constexpr Layout kRgba{4, GL_RGBA8, GL_RGBA};
constexpr Layout kCoverage{1, GL_R8, GL_RED};

// Every smaller level of a mipmapped texture, each texel the mean of the 2 x 2 above it (an odd
// edge repeats its last row or column). Made here rather than by the driver: a software
// rasteriser builds and compiles a blit shader for that, which costs far more than the averaging
// on the first texture.
void UploadSmallerLevels(const GlFunctions& gl, int width, int height, const uint8_t* pixels,
                         const Layout& layout = kRgba) {
    const int n = layout.channels;
    std::vector<uint8_t> above, below;
    const uint8_t* from = pixels;  // the level above, at first the caller's own pixels
    // Runs down to 1 x 1, because GL treats a mipmapped texture with missing levels as incomplete.
    // An 8 x 2 picture gets 4 x 1, 2 x 1 and 1 x 1.
    for (int level = 1; width > 1 || height > 1; ++level) {
        const int w = std::max(1, width / 2), h = std::max(1, height / 2);
        below.assign(static_cast<size_t>(w) * h * n, 0);
        for (int y = 0; y < h; ++y) {
            // The clamp keeps reads inside the level above once a side is down to 1: from 4 x 1,
            // both y0 and y1 are 0, so the single row is averaged with itself.
            const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
            for (int x = 0; x < w; ++x) {
                const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
                for (int c = 0; c < n; ++c) {
                    const auto at = [&](int px, int py) {
                        return static_cast<unsigned>(from[(static_cast<size_t>(py) * width + px) * n + c]);
                    };
                    // The sum is unsigned, so four bytes of 255 do not wrap. Adding 2 rounds to
                    // nearest, halves up: 0, 0, 1, 1 gives (2 + 2) / 4 = 1.
                    below[(static_cast<size_t>(y) * w + x) * n + c] =
                        static_cast<uint8_t>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
                }
            }
        }
        gl.TexImage2D(GL_TEXTURE_2D, level, layout.internalFormat, w, h, 0, layout.format, GL_UNSIGNED_BYTE,
                      below.data());
        // The level just made becomes the next source and the older buffer is overwritten, so a
        // pass never writes the memory that `from` points to.
        above.swap(below);
        from = above.data();
        width = w;
        height = h;
    }
}

// GL_BGRA: not named by the ES 3 header.
constexpr GLenum kBgra = 0x80E1;

// Makes a texture and returns its GL name. `pixels` must hold width x height x channels bytes,
// which is not checked here; null reserves storage without filling it.
unsigned Allocate(const GlFunctions& gl, int width, int height, const void* pixels, TextureFilter filter,
                  TexelOrder order = TexelOrder::Rgba, const Layout& layout = kRgba) {
    GLuint id = 0;
    gl.GenTextures(1, &id);
    gl.BindTexture(GL_TEXTURE_2D, id);
    // Rows are tightly packed. GL's default alignment of 4 would expect a one-channel row of 5
    // texels to take 8 bytes and so skew the picture.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // An unsized format with blue-green-red pixels is stored in that order.
    if (order == TexelOrder::Bgra && gl.bgraTextures && layout.channels == 4)
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, kBgra, GL_UNSIGNED_BYTE, pixels);
    else
        gl.TexImage2D(GL_TEXTURE_2D, 0, layout.internalFormat, width, height, 0, layout.format,
                      GL_UNSIGNED_BYTE, pixels);
    if (layout.channels == 1) {
        // Read as white, with the one channel for alpha.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    }
    // GL has no mipmapped magnification filter, so Mipmapped magnifies linearly.
    const GLint mag = filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    const GLint min = filter == TextureFilter::Nearest     ? GL_NEAREST
                      : filter == TextureFilter::Mipmapped ? GL_LINEAR_MIPMAP_LINEAR
                                                           : GL_LINEAR;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    // Without clamping, linear filtering at a border would blend in texels from the opposite edge.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (filter == TextureFilter::Mipmapped) {
        if (pixels)
            UploadSmallerLevels(gl, width, height, static_cast<const uint8_t*>(pixels), layout);
        else
            gl.GenerateMipmap(GL_TEXTURE_2D);
    }
    return id;
}

}  // namespace

Texture Texture::FromImage(const GlFunctions& gl, const Image& image, TextureFilter filter) {
    Texture t;
    // The cast comes first so that the product is computed in size_t rather than int. A 2 x 2
    // image must hold exactly 16 bytes.
    if (image.Empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        Log::Error("texture not created: empty or inconsistent image");
        return t;
    }
    t.gl_ = &gl;
    t.width_ = image.width;
    t.height_ = image.height;
    // Kept so that Update knows to rebuild the smaller levels.
    t.mipmapped_ = filter == TextureFilter::Mipmapped;
    t.id_ = Allocate(gl, image.width, image.height, image.rgba.data(), filter);
    return t;
}

Texture Texture::FromCoverage(const GlFunctions& gl, int width, int height,
                              const std::vector<uint8_t>& coverage, TextureFilter filter) {
    Texture t;
    if (width <= 0 || height <= 0 || coverage.size() != static_cast<size_t>(width) * height) {
        Log::Error("texture not created: empty or inconsistent coverage");
        return t;
    }
    t.gl_ = &gl;
    t.width_ = width;
    t.height_ = height;
    t.mipmapped_ = filter == TextureFilter::Mipmapped;
    t.coverage_ = true;
    t.id_ = Allocate(gl, width, height, coverage.data(), filter, TexelOrder::Rgba, kCoverage);
    return t;
}

Texture Texture::Blank(const GlFunctions& gl, int width, int height, TextureFilter filter, TexelOrder order) {
    Texture t;
    // Returns an empty texture without logging, unlike the other two factories.
    if (width <= 0 || height <= 0) return t;
    t.gl_ = &gl;
    t.width_ = width;
    t.height_ = height;
    t.bottomUp_ = true;
    // No mipmap levels to fill a render target's mipmapped reads from: it reads linearly instead.
    t.id_ = Allocate(gl, width, height, nullptr,
                     filter == TextureFilter::Mipmapped ? TextureFilter::Linear : filter, order);
    return t;
}

// Emptying the source leaves its destructor with nothing to delete, so one object owns the GL
// name.
Texture::Texture(Texture&& other) noexcept
    : gl_(std::exchange(other.gl_, nullptr)),
      id_(std::exchange(other.id_, 0)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      bottomUp_(std::exchange(other.bottomUp_, false)),
      mipmapped_(std::exchange(other.mipmapped_, false)),
      coverage_(std::exchange(other.coverage_, false)) {}

Texture& Texture::operator=(Texture&& other) noexcept {
    // On self-assignment, Destroy would delete the texture before its fields could be taken.
    if (this != &other) {
        Destroy();
        gl_ = std::exchange(other.gl_, nullptr);
        id_ = std::exchange(other.id_, 0);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        bottomUp_ = std::exchange(other.bottomUp_, false);
        mipmapped_ = std::exchange(other.mipmapped_, false);
        coverage_ = std::exchange(other.coverage_, false);
    }
    return *this;
}

bool Texture::Update(const Image& image) {
    // Coverage textures are refused because the upload below is four bytes a texel.
    if (!id_ || coverage_ || image.width != width_ || image.height != height_ ||
        image.rgba.size() != static_cast<size_t>(width_) * height_ * 4) {
        Log::Error("texture update refused: size differs");
        return false;
    }
    gl_->BindTexture(GL_TEXTURE_2D, id_);
    gl_->PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_->TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // Otherwise a texture drawn small would still show the old picture.
    if (mipmapped_) UploadSmallerLevels(*gl_, width_, height_, image.rgba.data());
    bottomUp_ = false;
    return true;
}

// Zeroing the id makes a repeated call, or the destructor after it, do nothing.
void Texture::Destroy() {
    if (gl_ && id_) gl_->DeleteTextures(1, &id_);
    id_ = 0;
    gl_ = nullptr;
    width_ = height_ = 0;
}

}  // namespace tw
