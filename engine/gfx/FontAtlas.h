#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/Image.h"

namespace tw {

enum class FontFace { Regular = 0, Bold = 1 };

// One glyph baked into the atlas, in pixels at the bake size.
struct Glyph {
    glm::ivec4 rect{0};      // x, y, width, height in the atlas; zero size for blanks
    glm::vec2 offset{0.0f};  // from the pen position on the line's top to the bitmap's corner
    float advance = 0.0f;
};

// Both faces of the game's font (ASCII, Latin-1 and a few typographic marks) baked at one large size into one
// RGBA picture (white, coverage in alpha) that is drawn scaled down. Needs no GL context, so text can be
// measured headless.
class FontAtlas {
  public:
    static std::string DefaultRegularPath();
    static std::string DefaultBoldPath();

    // False (and one error line in the log) when a font cannot be read; text then measures
    // by an estimate and draws nothing.
    bool Build(const std::string& regularPath = DefaultRegularPath(),
               const std::string& boldPath = DefaultBoldPath(), int bakeSize = 48);
    bool IsBuilt() const { return built_; }
    const Image& Pixels() const { return pixels_; }
    int BakeSize() const { return bakeSize_; }

    // Characters the atlas lacks come back as '?'.
    const Glyph& Find(uint32_t codepoint, FontFace face) const;
    float LineHeight(float size) const;
    // Width of the widest line and the height of all lines ('\n' breaks lines).
    glm::vec2 Measure(std::string_view utf8, float size, FontFace face = FontFace::Regular) const;
    float LineWidth(const std::vector<uint32_t>& line, float size, FontFace face) const;

    // Invalid bytes decode as '?'. Each line is one vector.
    static std::vector<std::vector<uint32_t>> SplitLines(std::string_view utf8);

  private:
    static constexpr int kGlyphCount = 256 + 12;
    static int Slot(uint32_t codepoint);
    static uint32_t CodepointOf(int slot);
    bool built_ = false;
    int bakeSize_ = 48;
    float lineHeight_ = 56.0f;  // at the bake size
    Image pixels_;
    std::array<std::array<Glyph, kGlyphCount>, 2> glyphs_{};
};

}  // namespace tw
