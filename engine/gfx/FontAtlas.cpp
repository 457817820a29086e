/*
 * Rasterises a regular and a bold face with SDL_ttf, derives an outline bitmap from each inked
 * glyph, and packs both kinds into one coverage image. Build does this in order: crop the glyphs,
 * bake the outlines, place them on shelves, then copy the pixels once the height is known. The two
 * glyph tables it fills are what the lookups and the measuring read, indexed by face and by the
 * slot that Slot computes. Slot and CodepointOf must stay inverses, or glyphs land under the wrong
 * character. Until a Build succeeds, widths come from an estimate.
 */
#include "engine/gfx/FontAtlas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "engine/Log.h"

namespace tw {
namespace {

constexpr int kAtlasWidth = 1024;
// Room around each glyph so the smaller mipmap levels do not bleed neighbours together.
constexpr int kPadding = 4;
// The atlas height is rounded up to a multiple of this.
constexpr int kHeightStep = 16;

// Dashes, quotes, ellipsis, bullet, euro and trade mark turn up in shop and store texts.
constexpr uint32_t kExtras[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D,
                                0x2022, 0x2026, 0x20AC, 0x2122, 0x2190, 0x2192};

// Leaves out the control ranges 0-31 and 127-159, so table slots with those numbers stay blank.
bool InLatin1(uint32_t cp) {
    return (cp >= 32 && cp < 127) || (cp >= 160 && cp <= 255);
}

// A cropped coverage picture waiting to be packed. Face, slot and outline lead back to its table
// entry, which is needed because sorting by height loses the original order. A width of 0 means no
// ink.
struct Bitmap {
    int face = 0;
    int slot = 0;
    bool outline = false;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
};

// Renders one glyph and keeps only its inked box; fills in the glyph's metrics.
Bitmap RenderGlyph(TTF_Font* font, int face, int slot, uint32_t cp, Glyph& glyph) {
    Bitmap bitmap;
    bitmap.face = face;
    bitmap.slot = slot;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) return bitmap;
    // Set before rendering, so a character without ink, such as a space, still moves the pen.
    glyph.advance = static_cast<float>(advance);
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, cp, SDL_Color{255, 255, 255, 255});
    if (!rendered) return bitmap;
    // SDL_ttf hands out ARGB8888; read it through a byte-ordered RGBA copy.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return bitmap;
    // The box starts inside out, with minimums at the far edges and maximums at -1, so a surface
    // without ink leaves x1 below x0 and is skipped.
    int x0 = rgba->w, y0 = rgba->h, x1 = -1, y1 = -1;
    auto alphaAt = [&](int x, int y) {
        // Rows are stepped by pitch because a surface may pad them; byte 3 of each RGBA pixel is
        // alpha.
        return static_cast<const uint8_t*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3];
    };
    for (int y = 0; y < rgba->h; ++y) {
        for (int x = 0; x < rgba->w; ++x) {
            if (alphaAt(x, y) == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 >= x0) {
        bitmap.width = x1 - x0 + 1;
        bitmap.height = y1 - y0 + 1;
        bitmap.alpha.resize(static_cast<size_t>(bitmap.width) * bitmap.height);
        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < bitmap.width; ++x)
                bitmap.alpha[static_cast<size_t>(y) * bitmap.width + x] = alphaAt(x0 + x, y0 + y);
        // A glyph reaching left of the pen starts its surface at the pen plus minx.
        glyph.offset = {static_cast<float>(x0 + std::min(0, minx)), static_cast<float>(y0)};
        // Only the size is known here; Build fills in x and y when it packs.
        glyph.rect = {0, 0, bitmap.width, bitmap.height};
    }
    SDL_FreeSurface(rgba);
    return bitmap;
}

// The outline of a glyph's bitmap: eight copies of it moved `reach` pixels each way (straight and
// diagonal), each at `alpha`, laid one over the other, the way a renderer stamping them would blend
// them. Its box is the glyph's grown by `margin` on every side. The copies fall between pixels, so
// each reads its four nearest glyph pixels.
Bitmap BakeOutline(const Bitmap& glyph, float reach, float alpha, int margin) {
    Bitmap out;
    out.face = glyph.face;
    out.slot = glyph.slot;
    out.outline = true;
    out.width = glyph.width + 2 * margin;
    out.height = glyph.height + 2 * margin;
    out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);
    // The glyph's coverage with a clear border wide enough that no copy reads past it.
    const int pad = 2 * margin;
    // With a margin of 4 the border is 8 pixels a side, so a 20 pixel wide glyph gets a stride of
    // 52.
    const int stride = glyph.width + 2 * pad;
    std::vector<float> source(static_cast<size_t>(stride) * (glyph.height + 2 * pad), 0.0f);
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            source[static_cast<size_t>(y + pad) * stride + x + pad] =
                glyph.alpha[static_cast<size_t>(y) * glyph.width + x] / 255.0f;
    // Every pixel of one copy reads the same four neighbours in the same proportions.
    struct Copy {
        std::ptrdiff_t offset;
        float w00, w10, w01, w11;
    };
    const float k = reach * 0.70710678f;
    const float shifts[8][2] = {{reach, 0}, {-reach, 0}, {0, reach}, {0, -reach},
                                {k, k},     {-k, k},     {k, -k},    {-k, -k}};
    Copy copies[8];
    for (int c = 0; c < 8; ++c) {
        // An output pixel looks backwards along the shift. For a copy moved right by 2.88, -2.88
        // floors to -3 with 0.12 left over, so the pixel 3 to the left weighs 0.88 and the one 2
        // to the left 0.12.
        const float fx = std::floor(-shifts[c][0]), fy = std::floor(-shifts[c][1]);
        const float tx = -shifts[c][0] - fx, ty = -shifts[c][1] - fy;
        // Converts output coordinates to source ones: the output starts margin pixels outside the
        // glyph, the source pad pixels outside it.
        copies[c].offset = static_cast<std::ptrdiff_t>(static_cast<int>(fy) + pad - margin) * stride +
                           (static_cast<int>(fx) + pad - margin);
        copies[c].w00 = (1.0f - tx) * (1.0f - ty);
        copies[c].w10 = tx * (1.0f - ty);
        copies[c].w01 = (1.0f - tx) * ty;
        copies[c].w11 = tx * ty;
    }
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * stride + x;
            float clear = 1.0f;  // how much of what lies below still shows through
            for (const Copy& c : copies) {
                const float* s = source.data() + at + c.offset;
                const float a = s[0] * c.w00 + s[1] * c.w10 + s[stride] * c.w01 + s[stride + 1] * c.w11;
                // At an alpha of 0.85, one fully covering copy leaves 0.15 clear and a second
                // 0.0225, so two give a coverage of 0.9775, stored as 249.
                clear *= 1.0f - alpha * a;
            }
            out.alpha[static_cast<size_t>(y) * out.width + x] =
                static_cast<uint8_t>(std::clamp(1.0f - clear, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    }
    return out;
}

// Decodes the UTF-8 character at i, which must be inside the string, and moves i on by at least
// one byte, so a caller's loop always ends.
uint32_t DecodeOne(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t b0 = byte(i);
    int extra = 0;
    uint32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        // A continuation byte with no lead, or a byte of 0xF8 and up, costs one byte and one '?'.
        ++i;
        return '?';
    }
    // The sequence would run past the end of the string: the remaining bytes together become one
    // '?'.
    if (i + static_cast<size_t>(extra) >= s.size()) {
        i = s.size();
        return '?';
    }
    for (int k = 1; k <= extra; ++k) {
        const uint8_t b = byte(i + static_cast<size_t>(k));
        if ((b & 0xC0) != 0x80) {
            // Stops on the offending byte, not after it, so it is decoded next in its own right:
            // C3 41 gives '?' and then 'A'.
            i += static_cast<size_t>(k);
            return '?';
        }
        // Each continuation byte adds six bits: E2 80 94 goes from 0x2 to 0x80 to 0x2014.
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

}  // namespace

std::string FontAtlas::DefaultRegularPath() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}
std::string FontAtlas::DefaultBoldPath() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

// Latin-1 characters are their own slot and the extras follow from 256, so 0x2014, second in the
// list, is 257. Anything else shares the slot of '?'. The result is always inside the tables, so
// lookups need no range check.
int FontAtlas::Slot(uint32_t codepoint) {
    if (InLatin1(codepoint)) return static_cast<int>(codepoint);
    for (size_t i = 0; i < std::size(kExtras); ++i)
        if (kExtras[i] == codepoint) return 256 + static_cast<int>(i);
    return '?';
}

// The inverse of Slot; 0 marks a slot that holds no character, which Build skips.
uint32_t FontAtlas::CodepointOf(int slot) {
    if (slot >= 256 && slot - 256 < static_cast<int>(std::size(kExtras))) return kExtras[slot - 256];
    return InLatin1(static_cast<uint32_t>(slot)) ? static_cast<uint32_t>(slot) : 0;
}

bool FontAtlas::Build(const std::string& regularPath, const std::string& boldPath, int bakeSize) {
    // Everything is reset first, so a failed rebuild does not leave glyphs of the previous one
    // behind.
    built_ = false;
    glyphs_ = {};
    coverage_.clear();
    width_ = height_ = 0;
    outlines_ = {};
    // The lower bound also keeps the divisor in LineHeight and LineWidth above zero.
    bakeSize_ = std::clamp(bakeSize, 8, 128);
    // An estimate that stands when the regular font cannot be opened, so LineHeight still gives a
    // usable value.
    lineHeight_ = static_cast<float>(bakeSize_) * 1.17f;
    if (TTF_Init() != 0) {
        Log::Error(std::string("font rasteriser failed to start: ") + TTF_GetError());
        return false;
    }
    std::vector<Bitmap> bitmaps;
    bool ok = true;
    const std::string paths[2] = {regularPath, boldPath};
    for (int face = 0; face < 2 && ok; ++face) {
        TTF_Font* font = TTF_OpenFont(paths[face].c_str(), bakeSize_);
        if (!font) {
            Log::Error("cannot open font " + paths[face] + ": " + TTF_GetError());
            ok = false;
            break;
        }
        // The regular face sets the spacing for both, so bold and regular lines are equally high.
        if (face == 0) lineHeight_ = static_cast<float>(TTF_FontLineSkip(font));
        for (int slot = 0; slot < kGlyphCount; ++slot) {
            const uint32_t cp = CodepointOf(slot);
            if (cp == 0 || !TTF_GlyphIsProvided32(font, cp)) continue;
            Bitmap b = RenderGlyph(font, face, slot, cp,
                                   glyphs_[static_cast<size_t>(face)][static_cast<size_t>(slot)]);
            // A blank glyph is not packed and gets no outline; its outline entry stays all zero,
            // advance included.
            if (b.width > 0) bitmaps.push_back(std::move(b));
        }
        TTF_CloseFont(font);
    }
    TTF_Quit();
    if (!ok) {
        // The regular face may already have filled its half before the bold one failed.
        glyphs_ = {};
        return false;
    }
    const float reach = kOutlineWidth * static_cast<float>(bakeSize_);
    // Rounds up and adds a pixel for the spread of reading between pixels: at bake size 48 the
    // reach is 2.88 and the margin 4.
    const int margin = static_cast<int>(std::ceil(reach)) + 1;
    // Counted before the loop appends to the same vector, so outlines are not outlined in turn.
    const size_t glyphCount = bitmaps.size();
    bitmaps.reserve(2 * glyphCount);
    for (size_t i = 0; i < glyphCount; ++i) {
        bitmaps.push_back(BakeOutline(bitmaps[i], reach, kOutlineAlpha, margin));
        const Glyph& g = glyphs_[static_cast<size_t>(bitmaps[i].face)][static_cast<size_t>(bitmaps[i].slot)];
        Glyph& o = outlines_[static_cast<size_t>(bitmaps[i].face)][static_cast<size_t>(bitmaps[i].slot)];
        // Moving the corner back by the margin lets glyph and outline be drawn from the same pen
        // position and stay centred on each other.
        o.offset = g.offset - glm::vec2(static_cast<float>(margin));
        o.advance = g.advance;
        o.rect = {0, 0, bitmaps.back().width, bitmaps.back().height};
    }

    // Shelf packing, tallest first, keeps the atlas short.
    std::sort(bitmaps.begin(), bitmaps.end(),
              [](const Bitmap& a, const Bitmap& b) { return a.height > b.height; });
    int x = kPadding, y = kPadding, shelf = 0;
    for (Bitmap& b : bitmaps) {
        // At x 990 a bitmap 40 wide would need 1034 pixels, so it opens a new shelf below the
        // tallest bitmap of the current one.
        if (x + b.width + kPadding > kAtlasWidth) {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        Glyph& g =
            (b.outline ? outlines_ : glyphs_)[static_cast<size_t>(b.face)][static_cast<size_t>(b.slot)];
        g.rect.x = x;
        g.rect.y = y;
        x += b.width + kPadding;
        shelf = std::max(shelf, b.height);
    }
    // Only as tall as the shelves, in whole steps: the glyphs with their outlines fill a little
    // over half of the next power of two.
    width_ = kAtlasWidth;
    // Integer division after adding 15 rounds up: y 300 with a shelf of 20 needs 324 rows and gets
    // 336.
    height_ = (y + shelf + kPadding + kHeightStep - 1) / kHeightStep * kHeightStep;
    // Zero fill keeps the padding between bitmaps free of coverage.
    coverage_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    for (const Bitmap& b : bitmaps) {
        const Glyph& g =
            (b.outline ? outlines_ : glyphs_)[static_cast<size_t>(b.face)][static_cast<size_t>(b.slot)];
        for (int row = 0; row < b.height; ++row)
            std::copy_n(
                b.alpha.begin() + static_cast<std::ptrdiff_t>(row) * b.width, b.width,
                coverage_.begin() + static_cast<std::ptrdiff_t>(g.rect.y + row) * kAtlasWidth + g.rect.x);
    }
    built_ = true;
    return true;
}

// The reference points into the atlas's own table, so a later Build changes what it shows.
const Glyph& FontAtlas::Find(uint32_t codepoint, FontFace face) const {
    return glyphs_[static_cast<size_t>(face)][static_cast<size_t>(Slot(codepoint))];
}

const Glyph& FontAtlas::FindOutline(uint32_t codepoint, FontFace face) const {
    return outlines_[static_cast<size_t>(face)][static_cast<size_t>(Slot(codepoint))];
}

float FontAtlas::LineHeight(float size) const {
    return lineHeight_ * size / static_cast<float>(bakeSize_);
}

// Adds up advances without kerning. With no font built, three characters at size 20 measure 36.
float FontAtlas::LineWidth(const std::vector<uint32_t>& line, float size, FontFace face) const {
    const float scale = size / static_cast<float>(bakeSize_);
    float width = 0.0f;
    for (uint32_t cp : line) {
        // Without a font, an average DejaVu advance keeps layouts roughly right.
        width += built_ ? Find(cp, face).advance * scale : size * 0.6f;
    }
    return width;
}

glm::vec2 FontAtlas::Measure(std::string_view utf8, float size, FontFace face) const {
    // SplitLines returns one empty line for empty text, which would otherwise count as a full line
    // height here.
    if (utf8.empty()) return {0.0f, 0.0f};
    const auto lines = SplitLines(utf8);
    float width = 0.0f;
    for (const auto& line : lines) width = std::max(width, LineWidth(line, size, face));
    return {width, LineHeight(size) * static_cast<float>(lines.size())};
}

std::vector<std::vector<uint32_t>> FontAtlas::SplitLines(std::string_view utf8) {
    // Starts with one line, so a trailing '\n' yields an empty last line: "a\n" gives two, and
    // Measure counts both.
    std::vector<std::vector<uint32_t>> lines(1);
    size_t i = 0;
    while (i < utf8.size()) {
        const uint32_t cp = DecodeOne(utf8, i);
        // Dropping '\r' makes "\r\n" a single break.
        if (cp == '\n') {
            lines.emplace_back();
        } else if (cp != '\r') {
            lines.back().push_back(cp);
        }
    }
    return lines;
}

}  // namespace tw
