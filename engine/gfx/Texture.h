#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/gfx/GlFunctions.h"
#include "engine/gfx/Image.h"

namespace tw {

enum class TextureFilter { Nearest, Linear, Mipmapped };

// How texels are stored. A software rasteriser copies and stretches blue-green-red textures on a
// fast path (where the context takes that order, see GlFunctions::bgraTextures), but that path
// is only sound for a plain copy: every texture that is tinted, blended or mipmapped keeps
// red-green-blue.
enum class TexelOrder { Rgba, Bgra };

// An RGBA texture. Move-only; frees itself when destroyed, so it must not outlive its context.
class Texture {
  public:
    Texture() = default;
    static Texture FromImage(const GlFunctions& gl, const Image& image,
                             TextureFilter filter = TextureFilter::Linear);
    // One byte a texel, `width` x `height` of them, rows from the top, read as white with that
    // alpha (a font's coverage): a quarter of the memory of the same picture in RGBA.
    static Texture FromCoverage(const GlFunctions& gl, int width, int height,
                                const std::vector<uint8_t>& coverage,
                                TextureFilter filter = TextureFilter::Linear);
    // Storage only (contents undefined), rows bottom-up as GL renders them: render targets.
    static Texture Blank(const GlFunctions& gl, int width, int height,
                         TextureFilter filter = TextureFilter::Linear, TexelOrder order = TexelOrder::Rgba);
    ~Texture() { Destroy(); }
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Replaces the pixels of an RGBA texture; the image must have the texture's size.
    bool Update(const Image& image);
    void Destroy();
    bool IsValid() const { return id_ != 0; }
    unsigned Id() const { return id_; }
    glm::ivec2 Size() const { return {width_, height_}; }
    // True when row 0 is the bottom of the picture (what GL renders); 2D drawing flips it.
    bool BottomUp() const { return bottomUp_; }

  private:
    const GlFunctions* gl_ = nullptr;
    unsigned id_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool bottomUp_ = false;
    bool mipmapped_ = false;
    bool coverage_ = false;
};

}  // namespace tw
