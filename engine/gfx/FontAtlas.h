#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace tw {

enum class FontFace { Regular = 0, Bold = 1 };

// One glyph baked into the atlas, in pixels at the bake size.
struct Glyph {
    glm::ivec4 rect{0};      // x, y, width, height in the atlas; zero size for blanks
    glm::vec2 offset{0.0f};  // from the pen position on the line's top to the bitmap's corner
    float advance = 0.0f;
};

// Both faces of the game's font (ASCII, Latin-1 and a few typographic marks) baked at one large size into one
// picture of coverage (one byte a pixel; the ink is white) that is drawn scaled down. Needs no GL context,
// so text can be measured headless.
//
// Each glyph also has its outline baked beside it: the glyph stamped eight times around a ring
// of kOutlineWidth times the text size, each stamp at kOutlineAlpha, and the stamps laid one over
// the other. Drawn in the outline's colour under the glyph, it looks as the eight stamps drawn one
// by one would, for a ninth of the pixel work.
class FontAtlas {
  public:
    static constexpr float kOutlineWidth = 0.06f;
    static constexpr float kOutlineAlpha = 0.85f;

    static std::string DefaultRegularPath();
    static std::string DefaultBoldPath();

    // False (and one error line in the log) when a font cannot be read; text then measures
    // by an estimate and draws nothing.
    bool Build(const std::string& regularPath = DefaultRegularPath(),
               const std::string& boldPath = DefaultBoldPath(), int bakeSize = 48);
    bool IsBuilt() const { return built_; }
    // Coverage, rows from the top, Width() x Height() bytes.
    const std::vector<uint8_t>& Coverage() const { return coverage_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // 0 outside the atlas.
    uint8_t CoverageAt(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
        return coverage_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
    }
    int BakeSize() const { return bakeSize_; }

    // Characters the atlas lacks come back as '?'.
    const Glyph& Find(uint32_t codepoint, FontFace face) const;
    // That glyph's baked outline, in the same terms (its box is larger than the glyph's).
    const Glyph& FindOutline(uint32_t codepoint, FontFace face) const;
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
    std::vector<uint8_t> coverage_;
    int width_ = 0;
    int height_ = 0;
    std::array<std::array<Glyph, kGlyphCount>, 2> glyphs_{};
    std::array<std::array<Glyph, kGlyphCount>, 2> outlines_{};
};

}  // namespace tw
