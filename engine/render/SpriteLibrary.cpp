/*
 * Turns a picture name into an RGBA image by drawing it in code, or by reading a PNG of that name
 * when a directory has one. Load tries the file first and falls back to Draw; Draw asks Maker for
 * a drawing function and runs it. Maker reduces the name to a key of capitals and digits, looks in
 * the map filled by Register, then goes through the built-in names in a fixed order. An empty
 * function from Maker means the name is a panel, which is all that IsPanel tests. The built-in
 * pictures are layers of shapes on a Painter, so later calls cover earlier ones. Colours for
 * made-up pictures come from a hash of the key, so a name looks the same every time.
 */
#include "engine/render/SpriteLibrary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include <stb_image.h>

#include <glm/glm.hpp>

#include "engine/ResetRegistry.h"

namespace tw {
namespace {

using Colour = glm::vec4;  // straight alpha, 0..1

constexpr float kPi = 3.14159265f;

// Letters and digits only, upper case: "flag_South-Korea" -> "FLAGSOUTHKOREA".
std::string Key(const std::string& s) {
    // Names that differ in case, spaces or punctuation share one key and so one picture. The casts
    // to unsigned char are needed because isalnum and toupper are undefined for negative values,
    // which a plain char can hold.
    std::string out;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
    // Searching backwards from position 0 can match at the start alone, so the rest of the string
    // is not scanned.
    return s.rfind(prefix, 0) == 0;
}
bool EndsWith(const std::string& s, const std::string& suffix) {
    // The size test must come first: with a suffix longer than the string the unsigned subtraction
    // would wrap.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// FNV-1a in 32 bits, relying on unsigned wrap-around. Flags, avatars, signs, crowds and promo
// posters take colours and layout from it, so changing it changes the look of all of them.
uint32_t Hash(const std::string& s) {
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

// Shapes are given by signed distance (negative inside, in pixels); one pixel of soft edge.
class Painter {
  public:
    // Coordinates are in pixels with y growing downwards, and pixel (x, y) is sampled at its
    // centre, (x + 0.5, y + 0.5).
    Painter(int w, int h) : image(w, h) {}
    Image image;

    void Fill(const Colour& c) {
        // The distance is far inside everywhere, so each pixel gets full cover. The colour is
        // still blended, so a translucent fill lets what was there show through.
        Shape([](glm::vec2) { return -1e9f; }, c);
    }
    void Rect(float x, float y, float w, float h, const Colour& c) { RoundRect(x, y, w, h, 0.0f, c); }
    void RoundRect(float x, float y, float w, float h, float r, const Colour& c) {
        const glm::vec2 centre(x + w * 0.5f, y + h * 0.5f), half(w * 0.5f, h * 0.5f);
        Shape(
            [=](glm::vec2 p) {
                const glm::vec2 q = glm::abs(p - centre) - half + glm::vec2(r);
                // q measures how far p lies beyond the rectangle shrunk by r. The first term is
                // the distance outside it, the second the negative depth inside, and taking off r
                // rounds the corners. With r = 0 and a point 3 pixels right of the edge, q.x is 3
                // and q.y negative, giving 3.
                return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
            },
            c);
    }
    void Circle(glm::vec2 centre, float radius, const Colour& c) {
        Shape([=](glm::vec2 p) { return glm::length(p - centre) - radius; }, c);
    }
    void Ring(glm::vec2 centre, float radius, float thickness, const Colour& c) {
        // The band is centred on the radius: radius 8.5 with thickness 1.8 covers 7.6 to 9.4 from
        // the centre.
        Shape([=](glm::vec2 p) { return std::abs(glm::length(p - centre) - radius) - thickness * 0.5f; }, c);
    }
    void Line(glm::vec2 a, glm::vec2 b, float thickness, const Colour& c) {
        Shape(
            [=](glm::vec2 p) {
                const glm::vec2 ab = b - a;
                // t is the nearest point along the segment, held to its ends, which gives the line
                // round caps. The small lower bound avoids dividing by zero when a equals b, and a
                // dot is drawn.
                const float t =
                    std::clamp(glm::dot(p - a, ab) / std::max(1e-6f, glm::dot(ab, ab)), 0.0f, 1.0f);
                return glm::length(p - (a + ab * t)) - thickness * 0.5f;
            },
            c);
    }
    // A convex polygon, points in either winding.
    void Polygon(const std::vector<glm::vec2>& points, const Colour& c) {
        // Twice the signed area by the shoelace formula. Its sign tells the winding, and flips the
        // edge normals below so that they point outwards for either order of points.
        float area = 0.0f;
        for (size_t i = 0; i < points.size(); ++i) {
            const glm::vec2 a = points[i], b = points[(i + 1) % points.size()];
            area += a.x * b.y - b.x * a.y;
        }
        const float sign = area >= 0.0f ? 1.0f : -1.0f;
        Shape(
            [=](glm::vec2 p) {
                // The largest distance over the edge lines is negative only when p is inside all
                // of them. That is the overlap of half planes, which is why the polygon must be
                // convex.
                float d = -1e9f;
                for (size_t i = 0; i < points.size(); ++i) {
                    const glm::vec2 a = points[i], b = points[(i + 1) % points.size()];
                    // Neighbouring points must differ, the last and the first included, since
                    // normalising an edge of zero length does not give a usable direction.
                    const glm::vec2 edge = glm::normalize(b - a);
                    const glm::vec2 outward = glm::vec2(edge.y, -edge.x) * sign;
                    d = std::max(d, glm::dot(p - a, outward));
                }
                return d;
            },
            c);
    }
    // A radial blend from `inner` at the centre to `outer` at `radius`, clipped to the circle.
    void RadialGradient(glm::vec2 centre, float radius, const Colour& inner, const Colour& outer,
                        float power = 1.0f) {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const glm::vec2 p(x + 0.5f, y + 0.5f);
                const float d = glm::length(p - centre);
                // Cover softens the rim of the circle separately from the colour blend, and is
                // multiplied into the alpha after mixing.
                const float cover = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
                if (cover <= 0.0f) continue;
                // A power below 1 moves the blend towards `outer` sooner: halfway out with power
                // 0.8, t is about 0.57 rather than 0.5.
                const float t = std::pow(std::clamp(d / radius, 0.0f, 1.0f), power);
                Colour c = glm::mix(inner, outer, t);
                c.a *= cover;
                Blend(x, y, c);
            }
    }

    void Shape(const std::function<float(glm::vec2)>& distance, const Colour& c) {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const float d = distance({x + 0.5f, y + 0.5f});
                // Spreads the edge over one pixel: full cover at distance -0.5, half at 0, none
                // from 0.5. A pixel centre 0.25 outside gets a quarter of the colour's alpha.
                const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (cover <= 0.0f) continue;
                Colour k = c;
                k.a *= cover;
                Blend(x, y, k);
            }
    }

    void Blend(int x, int y, const Colour& c) {
        const glm::u8vec4 d8 = image.At(x, y);
        const Colour d = Colour(d8) / 255.0f;
        // Source-over blending with straight alpha. The colours are weighted by alpha and then
        // divided by the resulting alpha, so a half-covered pixel on an empty background keeps its
        // full colour at alpha 0.5 and does not darken. The test for a > 0 avoids dividing by zero
        // when both are transparent.
        const float a = c.a + d.a * (1.0f - c.a);
        glm::vec3 rgb(0.0f);
        if (a > 0.0f) rgb = (glm::vec3(c) * c.a + glm::vec3(d) * d.a * (1.0f - c.a)) / a;
        image.Set(x, y, glm::u8vec4(glm::round(glm::clamp(Colour(rgb, a), 0.0f, 1.0f) * 255.0f)));
    }
};

// Channels are 0 to 255 but alpha is 0 to 1.
Colour Rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}
const Colour kWhite{1.0f};
const Colour kBlack{0.0f, 0.0f, 0.0f, 1.0f};

// Flags are 96 x 64.
constexpr int kFlagW = 96, kFlagH = 64;

// Band weights are relative and need not add up to anything in particular, but their sum must not
// be zero. `vertical` means upright bands laid from left to right.
void Stripes(Painter& p, const std::vector<std::pair<float, Colour>>& bands, bool vertical) {
    float total = 0.0f;
    for (auto& b : bands) total += b.first;
    float at = 0.0f;
    const float span = vertical ? static_cast<float>(kFlagW) : static_cast<float>(kFlagH);
    for (auto& [weight, colour] : bands) {
        // Both edges come from the running weight, so neighbouring bands meet at the same
        // position. With weights 1, 1, 2, 1, 1 over 64 rows the middle band runs from 2/6 to 4/6,
        // about 21.3 to 42.7.
        const float from = at / total * span, to = (at + weight) / total * span;
        if (vertical)
            p.Rect(from, 0, to - from, kFlagH, colour);
        else
            p.Rect(0, from, kFlagW, to - from, colour);
        at += weight;
    }
}

Image FlagIndia() {
    Painter p(kFlagW, kFlagH);
    Stripes(p, {{1, Rgb(255, 153, 51)}, {1, kWhite}, {1, Rgb(19, 136, 8)}}, false);
    const glm::vec2 c(kFlagW * 0.5f, kFlagH * 0.5f);
    p.Ring(c, 8.5f, 1.8f, Rgb(0, 0, 128));
    // Each line is a full diameter, so 12 of them at steps of 15 degrees make 24 spokes.
    for (int i = 0; i < 12; ++i) {
        const float a = i * kPi / 12.0f;
        const glm::vec2 d(std::cos(a), std::sin(a));
        p.Line(c - d * 8.0f, c + d * 8.0f, 0.8f, Rgb(0, 0, 128));
    }
    return p.image;
}

Image FlagThailand() {
    Painter p(kFlagW, kFlagH);
    const Colour red = Rgb(165, 25, 49), blue = Rgb(45, 42, 74);
    Stripes(p, {{1, red}, {1, kWhite}, {2, blue}, {1, kWhite}, {1, red}}, false);
    return p.image;
}

Image FlagUae() {
    Painter p(kFlagW, kFlagH);
    Stripes(p, {{1, Rgb(0, 115, 47)}, {1, kWhite}, {1, kBlack}}, false);
    // Drawn after the stripes so that it covers their left quarter, 24 pixels.
    p.Rect(0, 0, kFlagW * 0.25f, kFlagH, Rgb(255, 0, 0));
    return p.image;
}

Image FlagKorea() {
    Painter p(kFlagW, kFlagH);
    p.Fill(kWhite);
    const glm::vec2 c(kFlagW * 0.5f, kFlagH * 0.5f);
    const float r = kFlagH * 0.25f;
    const Colour red = Rgb(205, 46, 58), blue = Rgb(0, 71, 160);
    // The order builds the swirl: a blue disc, red over its upper half, then a small red disc that
    // dips into the blue on the left and a small blue one that rises into the red on the right.
    p.Circle(c, r, blue);
    // The red upper half, with the small swirls of the two colours along the middle.
    p.Shape([=](glm::vec2 q) { return std::max(glm::length(q - c) - r, q.y - c.y); }, red);
    p.Circle(c + glm::vec2(-r * 0.5f, 0.0f), r * 0.5f, red);
    p.Circle(c + glm::vec2(r * 0.5f, 0.0f), r * 0.5f, blue);
    // The four trigrams, three bars each, on the diagonals.
    for (int k = 0; k < 4; ++k) {
        const float angle = kPi * 0.25f + k * kPi * 0.5f;
        // The factor 1.5 matches the flag's 96 by 64 shape, so the bars lie towards its corners
        // and not at 45 degrees.
        const glm::vec2 dir(std::cos(angle) * 1.5f, std::sin(angle));
        const glm::vec2 n = glm::normalize(dir);
        const glm::vec2 side(-n.y, n.x);
        for (int bar = 0; bar < 3; ++bar) {
            // With r = 16 the bars sit 24.8, 28 and 31.2 pixels from the centre, each at right
            // angles to the ray.
            const glm::vec2 m = c + n * (r * 1.55f + bar * 3.2f);
            p.Line(m - side * 6.0f, m + side * 6.0f, 2.0f, kBlack);
        }
    }
    return p.image;
}

Image FlagBrazil() {
    Painter p(kFlagW, kFlagH);
    p.Fill(Rgb(0, 156, 59));
    const glm::vec2 c(kFlagW * 0.5f, kFlagH * 0.5f);
    p.Polygon({{c.x, 6}, {kFlagW - 8.0f, c.y}, {c.x, kFlagH - 6.0f}, {8.0f, c.y}}, Rgb(255, 223, 0));
    p.Circle(c, kFlagH * 0.22f, Rgb(0, 39, 118));
    p.Shape(
        [=](glm::vec2 q) {
            // The white band is part of a large ring centred below the disc. Taking the maximum
            // with the disc's distance keeps the overlap alone, so the band ends at the disc's
            // edge.
            const glm::vec2 arc = c + glm::vec2(-4.0f, 18.0f);
            return std::max(std::abs(glm::length(q - arc) - 19.0f) - 1.2f,
                            glm::length(q - c) - kFlagH * 0.22f);
        },
        kWhite);
    return p.image;
}

Image FlagUs() {
    Painter p(kFlagW, kFlagH);
    std::vector<std::pair<float, Colour>> bands;
    // Even stripes are red, so with 13 of them both the top and the bottom one are red.
    for (int i = 0; i < 13; ++i) bands.push_back({1.0f, i % 2 == 0 ? Rgb(178, 34, 52) : kWhite});
    Stripes(p, bands, false);
    // Seven thirteenths of the height, so the blue corner ends exactly where the seventh stripe
    // does.
    const float cw = kFlagW * 0.4f, ch = kFlagH * 7.0f / 13.0f;
    p.Rect(0, 0, cw, ch, Rgb(60, 59, 110));
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 6; ++col) {
            // Odd rows are shifted by half a column. Their last star is then at 6 of 6.5 column
            // widths, still inside the blue corner.
            const float x = (col + 0.5f + (row % 2) * 0.5f) * cw / 6.5f;
            p.Circle({x, (row + 0.6f) * ch / 5.2f}, 1.1f, kWhite);
        }
    return p.image;
}

Image FlagChequered() {
    Painter p(kFlagW, kFlagH);
    // Divides both 96 and 64, giving 6 by 4 whole squares. The top left one is white, as its sum
    // is 0.
    const int cell = 16;
    for (int y = 0; y < kFlagH; y += cell)
        for (int x = 0; x < kFlagW; x += cell)
            p.Rect(static_cast<float>(x), static_cast<float>(y), cell, cell,
                   ((x + y) / cell) % 2 ? kBlack : kWhite);
    return p.image;
}

// A made-up but stable flag for any other name: two or three bands or a cross.
Image FlagFromHash(uint32_t h) {
    static const Colour palette[] = {Rgb(206, 17, 38), Rgb(0, 82, 147), Rgb(0, 122, 61),  Rgb(252, 209, 22),
                                     kWhite,           kBlack,          Rgb(255, 121, 0), Rgb(117, 170, 219),
                                     Rgb(128, 0, 64)};
    constexpr int n = static_cast<int>(std::size(palette));
    // The three picks are the lowest three digits of the hash in base 9, the size of the palette.
    const Colour a = palette[h % n];
    Colour b = palette[(h / n) % n];
    Colour c = palette[(h / (n * n)) % n];
    // Shifting the index by 4 or 3, less than the palette's 9, makes neighbouring bands differ,
    // also when b was itself replaced. For h = 0 all picks start as entry 0; b moves to entry 4
    // and c stays, giving red, white, red.
    if (b == a) b = palette[(h % n + 4) % n];
    if (c == b) c = palette[(h / n % n + 3) % n];
    Painter p(kFlagW, kFlagH);
    // The layout comes from bits 20 and 21 of the hash. The cross uses two of the colours and
    // leaves c out.
    switch ((h >> 20) % 4) {
        case 0:
            Stripes(p, {{1, a}, {1, b}, {1, c}}, true);
            break;
        case 1:
            Stripes(p, {{1, a}, {1, b}, {1, c}}, false);
            break;
        case 2:
            p.Fill(a);
            // The upright bar sits left of the middle, from 28.8 to 40.8, and the level one is
            // centred.
            p.Rect(kFlagW * 0.3f, 0, 12, kFlagH, b);
            p.Rect(0, kFlagH * 0.5f - 6, kFlagW, 12, b);
            break;
        default:
            Stripes(p, {{1, a}, {1, b}}, false);
            p.Polygon({{0, 0}, {kFlagW * 0.4f, kFlagH * 0.5f}, {0, kFlagH}}, c);
            break;
    }
    return p.image;
}

Image Avatar(uint32_t h) {
    const int s = 128;
    Painter p(s, s);
    const glm::vec2 c(s * 0.5f, s * 0.5f);
    const float hue = static_cast<float>(h % 360);
    // Three cosines 120 degrees apart turn a hue into red, green and blue. With a middle of 0.5
    // and a swing of 0.45 each channel stays between 0.05 and 0.95.
    const glm::vec3 back =
        glm::vec3(0.5f) + 0.45f * glm::cos(glm::radians(glm::vec3(hue, hue + 120, hue + 240)));
    p.Circle(c, s * 0.48f, Colour(back, 1.0f));
    static const Colour skins[] = {Rgb(255, 219, 172), Rgb(224, 172, 105), Rgb(141, 85, 36),
                                   Rgb(198, 134, 66)};
    // Uses higher bits than the lowest eight, so the skin tone does not simply follow the
    // background's hue.
    const Colour skin = skins[(h >> 8) % 4];
    p.Circle(c + glm::vec2(0, 6), s * 0.27f, skin);
    // A racing helmet over the head.
    p.Shape(
        [=](glm::vec2 q) {
            // The overlap of a disc a little larger than the head with everything above c.y - 4,
            // which leaves the face open.
            return std::max(glm::length(q - (c + glm::vec2(0, 4))) - s * 0.31f, q.y - (c.y - 4));
        },
        Colour(glm::vec3(1.0f) - back * 0.6f, 1.0f));
    p.Circle(c + glm::vec2(-11, 10), 4.0f, kBlack);
    p.Circle(c + glm::vec2(11, 10), 4.0f, kBlack);
    // The mouth is the lower part of a ring: the second term cuts away all that is less than 4
    // pixels below the ring's centre.
    p.Shape(
        [=](glm::vec2 q) {
            const glm::vec2 m = c + glm::vec2(0, 14);
            return std::max(std::abs(glm::length(q - m) - 13.0f) - 2.0f, m.y + 4.0f - q.y);
        },
        Rgb(120, 40, 40));
    return p.image;
}

Image StartLight(const Colour& lit, bool on) {
    const int s = 128;
    Painter p(s, s);
    const glm::vec2 c(s * 0.5f, s * 0.5f);
    p.Circle(c, s * 0.48f, Rgb(20, 20, 24));
    // A lit lamp is whitened in the middle and fades to its own colour. An unlit one keeps its hue
    // at a quarter of the brightness or less; alpha is set back to 1 because the scaling is for
    // colour alone.
    const Colour core = on ? glm::mix(lit, kWhite, 0.55f) : Colour(glm::vec3(lit) * 0.25f, 1.0f);
    const Colour edge = on ? lit : Colour(glm::vec3(lit) * 0.12f, 1.0f);
    p.RadialGradient(c, s * 0.40f, core, edge, 0.8f);
    p.Circle(c + glm::vec2(-14, -16), 9.0f, Colour(1, 1, 1, on ? 0.55f : 0.15f));
    return p.image;
}

Image Glow() {
    const int s = 128;
    Painter p(s, s);
    // Both ends are white and just the alpha fades, so the glow has no dark fringe.
    p.RadialGradient({s * 0.5f, s * 0.5f}, s * 0.5f, Colour(1, 1, 1, 1), Colour(1, 1, 1, 0), 0.7f);
    return p.image;
}

// A chunky arrow pointing right, turned to `direction` quarter turns clockwise.
Image Arrow(int quarterTurns) {
    const int s = 128;
    Painter p(s, s);
    std::vector<glm::vec2> head = {{40, 18}, {106, 64}, {40, 110}};
    std::vector<glm::vec2> shaft = {{16, 46}, {56, 46}, {56, 82}, {16, 82}};
    auto turn = [&](std::vector<glm::vec2> pts) {
        for (auto& q : pts) {
            // One quarter turn clockwise with y downwards: the tip at (106, 64) goes to (64, 106)
            // and points down. `turn` works on its own copy, so head and shaft can be turned again
            // for the second drawing.
            for (int i = 0; i < quarterTurns; ++i) q = glm::vec2(s - q.y, q.x);
        }
        return pts;
    };
    const Colour shade(0, 0, 0, 0.45f);
    auto offset = [](std::vector<glm::vec2> pts) {
        for (auto& q : pts) q += glm::vec2(3, 4);
        return pts;
    };
    // The shift is applied after turning, so the shadow falls to the lower right whichever way the
    // arrow points. Both shadows come before both white parts; otherwise the shaft's shadow would
    // darken the head.
    p.Polygon(offset(turn(head)), shade);
    p.Polygon(offset(turn(shaft)), shade);
    p.Polygon(turn(head), kWhite);
    p.Polygon(turn(shaft), kWhite);
    return p.image;
}

Image Pedal(bool gas) {
    const int s = 128;
    Painter p(s, s);
    // The gas pedal is tall and narrow, the brake low and wide.
    const float w = gas ? 58.0f : 84.0f, h = gas ? 104.0f : 70.0f;
    const float x = (s - w) * 0.5f, y = (s - h) * 0.5f;
    p.RoundRect(x + 3, y + 4, w, h, 14, Colour(0, 0, 0, 0.45f));
    p.RoundRect(x, y, w, h, 14, kWhite);
    // Grooves every 14 pixels, stopping short of the lower edge: six on the gas pedal, from y = 26
    // to 96, and four on the brake, from 43 to 85.
    for (float gy = y + 14; gy < y + h - 10; gy += 14)
        p.RoundRect(x + 10, gy, w - 20, 5, 2.5f, Rgb(80, 80, 90));
    return p.image;
}

Image Eliminated() {
    const int w = 128, h = 32;
    Painter p(w, h);
    p.Fill(Colour(1, 1, 1, 0.35f));
    // The stripes lean right by the full height, so the first must start at -h for its top to
    // reach the upper left corner. They are 8 wide with gaps of 8.
    for (int x = -h; x < w; x += 16)
        p.Polygon({{float(x), h}, {float(x + 8), h}, {float(x + 8 + h), 0}, {float(x + h), 0}}, kWhite);
    return p.image;
}

// A digit from the game's font, white with a dark rim, centred in a square.
Image Digit(char digit, const FontAtlas* font) {
    const int s = 64;
    Painter p(s, s);
    // Without a built font a plain white disc stands in for the digit.
    if (!font || !font->IsBuilt()) {
        p.Circle({s * 0.5f, s * 0.5f}, s * 0.45f, kWhite);
        return p.image;
    }
    const Glyph& g = font->Find(static_cast<uint32_t>(digit), FontFace::Bold);
    // Fits the glyph into the square with 6 pixels free on each side, which leaves room for the 3
    // pixel rim. A glyph of 26 by 40 gets the smaller of 2 and 1.3. The lower bound of 1 guards
    // against an empty glyph.
    const float scale = std::min((s - 12.0f) / std::max(1, g.rect.z), (s - 12.0f) / std::max(1, g.rect.w));
    const float ox = (s - g.rect.z * scale) * 0.5f, oy = (s - g.rect.w * scale) * 0.5f;
    auto coverage = [&](float x, float y) {
        const int ax = g.rect.x + static_cast<int>((x - ox) / scale);
        const int ay = g.rect.y + static_cast<int>((y - oy) / scale);
        // x and y are compared before scaling as well, because the cast truncates towards zero and
        // a point just left of the glyph would count as column 0. The upper bounds keep
        // neighbouring glyphs in the atlas out.
        if (x < ox || y < oy || ax >= g.rect.x + g.rect.z || ay >= g.rect.y + g.rect.w) return 0.0f;
        return font->CoverageAt(ax, ay) / 255.0f;
    };
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            // The rim is the glyph widened by 3 pixels: the strongest coverage within that radius.
            // It is blended first so that the white digit lies on top.
            float rim = 0.0f;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    if (dx * dx + dy * dy <= 9) rim = std::max(rim, coverage(x + dx + 0.5f, y + dy + 0.5f));
            if (rim > 0.0f) p.Blend(x, y, Colour(0.05f, 0.05f, 0.1f, rim * 0.9f));
            const float c = coverage(x + 0.5f, y + 0.5f);
            if (c > 0.0f) p.Blend(x, y, Colour(1, 1, 1, c));
        }
    return p.image;
}

// The country a flag name speaks of, as a drawing function; null for none.
Image (*CountryFlag(const std::string& key))() {
    // FLAG may stand before or after the country. Most countries match by prefix, so a suffix such
    // as a number is accepted, while US and USA must match exactly, or a name like USER would get
    // a flag. A key of just FLAG becomes empty here and gives null.
    std::string k = key;
    if (StartsWith(k, "FLAG")) k = k.substr(4);
    if (EndsWith(k, "FLAG")) k = k.substr(0, k.size() - 4);
    if (StartsWith(k, "SOUTHKOREA") || StartsWith(k, "KOREA")) return FlagKorea;
    if (StartsWith(k, "THAILAND")) return FlagThailand;
    if (StartsWith(k, "INDIA")) return FlagIndia;
    if (StartsWith(k, "UAE") || StartsWith(k, "EMIRATES")) return FlagUae;
    if (StartsWith(k, "BRAZIL")) return FlagBrazil;
    if (k == "US" || k == "USA" || StartsWith(k, "UNITEDSTATES")) return FlagUs;
    return nullptr;
}

bool IsDigitName(const std::string& key, char& digit) {
    std::string k = key;
    // NUMBER must be tried before NUM, or "NUMBER5" would be cut to "BER5" and rejected. A bare
    // digit counts too; two digits do not. `digit` is written only on success.
    for (const char* prefix : {"DIGIT", "NUMBER", "NUM"})
        if (StartsWith(k, prefix)) {
            k = k.substr(std::string(prefix).size());
            break;
        }
    if (k.size() == 1 && std::isdigit(static_cast<unsigned char>(k[0]))) {
        digit = k[0];
        return true;
    }
    return false;
}

// `text` in the font's bold face, white with a dark rim, fitted into the rectangle and centred.
void Lettering(Painter& p, const std::string& text, glm::vec4 box, const FontAtlas* font) {
    if (!font || !font->IsBuilt() || text.empty()) return;
    const float bake = static_cast<float>(font->BakeSize());
    float width = 0.0f;
    for (char ch : text) width += font->Find(static_cast<unsigned char>(ch), FontFace::Bold).advance;
    // The line is taken as 1.15 times the bake size high, and the tighter of height and width
    // decides. With a bake size of 40, a box 46 high and 250 wide allows scale 1 by height, but a
    // text 500 wide brings it down to 0.5.
    const float scale = std::min(box.w / (bake * 1.15f), box.z / std::max(1.0f, width));
    const float x0 = box.x + (box.z - width * scale) * 0.5f,
                top = box.y + (box.w - bake * 1.15f * scale) * 0.5f;
    // The rims of the whole word are drawn before any white, so a letter's rim cannot darken the
    // letter before it.
    for (int pass = 0; pass < 2; ++pass) {
        float pen = x0;
        for (char ch : text) {
            const Glyph& g = font->Find(static_cast<unsigned char>(ch), FontFace::Bold);
            const float gx = pen + g.offset.x * scale, gy = top + g.offset.y * scale;
            const int rim = pass == 0 ? 2 : 0;
            for (int y = static_cast<int>(gy) - rim; y <= static_cast<int>(gy + g.rect.w * scale) + rim; ++y)
                for (int x = static_cast<int>(gx) - rim; x <= static_cast<int>(gx + g.rect.z * scale) + rim;
                     ++x) {
                    float cover = 0.0f;
                    for (int dy = -rim; dy <= rim; ++dy)
                        for (int dx = -rim; dx <= rim; ++dx) {
                            // Goes back from the picture to the glyph's own pixels. Samples
                            // outside the glyph's rectangle are skipped, since the atlas holds
                            // other glyphs next to it.
                            const int ax = static_cast<int>((x + dx + 0.5f - gx) / scale);
                            const int ay = static_cast<int>((y + dy + 0.5f - gy) / scale);
                            if (ax < 0 || ay < 0 || ax >= g.rect.z || ay >= g.rect.w) continue;
                            cover = std::max(cover, font->CoverageAt(g.rect.x + ax, g.rect.y + ay) / 255.0f);
                        }
                    if (cover > 0.0f)
                        p.Blend(
                            x, y,
                            pass == 0 ? Colour(0.05f, 0.05f, 0.1f, cover * 0.85f) : Colour(1, 1, 1, cover));
                }
            // Moves on by the advance, not by the rectangle's width, to keep the font's spacing.
            pen += g.advance * scale;
        }
    }
}

// A sign with a word on it ("BannerHello" wide, "PosterHello" taller), in colours of its own.
Image Sign(const std::string& word, uint32_t h, bool poster, const FontAtlas* font) {
    const int w = 256, ht = poster ? 128 : 64;
    Painter p(w, ht);
    const float hue = static_cast<float>(h % 360);
    const glm::vec3 back =
        glm::vec3(0.5f) + 0.42f * glm::cos(glm::radians(glm::vec3(hue, hue + 120, hue + 240)));
    // The offsets are the background's hue turned by 160 degrees (400 is the same as 40), so the
    // bands stand out from it.
    const glm::vec3 band =
        glm::vec3(0.5f) + 0.45f * glm::cos(glm::radians(glm::vec3(hue + 160, hue + 280, hue + 40)));
    p.Fill(Colour(back, 1.0f));
    // Stripes 16 wide, 32 apart, leaning left by 24 on the way down. The ninth starts at the right
    // border and is needed to fill the lower right corner.
    for (int i = 0; i < 9; ++i)
        p.Polygon({{i * 32.0f, 0.0f},
                   {i * 32.0f + 16.0f, 0.0f},
                   {i * 32.0f - 8.0f, ht * 1.0f},
                   {i * 32.0f - 24.0f, ht * 1.0f}},
                  Colour(glm::mix(back, glm::vec3(1.0f), 0.18f), 1.0f));
    p.Rect(0, 0, w, ht * 0.1f, Colour(band, 1.0f));
    p.Rect(0, ht * 0.9f, w, ht * 0.1f, Colour(band, 1.0f));
    if (poster) p.Circle({w * 0.86f, ht * 0.3f}, ht * 0.16f, Rgb(255, 236, 150));
    // The box for the word stays between the two bands, which take the top and bottom tenth.
    Lettering(p, word, {w * 0.06f, ht * (poster ? 0.3f : 0.16f), w * 0.88f, ht * (poster ? 0.45f : 0.68f)},
              font);
    return p.image;
}

// One frame of a cheering crowd: a row of people whose arms and heads bob with the frame number,
// so a few frames in turn make the stands move.
Image Crowd(int frame) {
    const int w = 256, ht = 64;
    Painter p(w, ht);
    p.Fill(Rgb(40, 44, 60));
    for (int i = 0; i < 16; ++i) {
        // Depends on the person and not on the frame, so shirt and place stay put while the pose
        // changes.
        const uint32_t hh = Hash("crowd" + std::to_string(i));
        // Each person starts at their own point of a cycle of four. Phases 0 to 3 give a bob of 0,
        // 4, 0 and -4 pixels, and arms are up in the last two. Frames that differ by 4 are the
        // same picture.
        const float phase = static_cast<float>((frame + static_cast<int>(hh % 4)) % 4);
        const float bob = std::sin(phase * kPi * 0.5f) * 4.0f;
        const float x = 8.0f + i * 15.5f + (hh % 5);
        // Every second person stands 10 pixels higher, which suggests two rows.
        const float base = ht - 6.0f - (i % 2) * 10.0f;
        const glm::vec3 shirt =
            glm::vec3(0.55f) +
            0.4f * glm::cos(glm::radians(glm::vec3(hh % 360, hh % 360 + 120.0f, hh % 360 + 240.0f)));
        p.RoundRect(x - 6, base - 22 - bob, 12, 22, 4, Colour(shirt, 1.0f));
        p.Circle({x, base - 28 - bob}, 5.5f, Rgb(230, 190, 150));
        const bool up = phase >= 2.0f;
        const float armY = up ? base - 40 - bob : base - 14 - bob;
        p.Line({x - 5, base - 20 - bob}, {x - 10, armY}, 3, Rgb(230, 190, 150));
        p.Line({x + 5, base - 20 - bob}, {x + 10, armY}, 3, Rgb(230, 190, 150));
    }
    return p.image;
}

// How to draw the picture for a name; empty for a panel.
// A game's poster for the cross-promotion banners: a sky and a road in colours of its own, a kart
// racing across and a chequered finish line.
Image PromoPoster(uint32_t h) {
    const int w = 256, ht = 160;
    Painter p(w, ht);
    const float hue = static_cast<float>(h % 360);
    const glm::vec3 sky =
        glm::vec3(0.55f) + 0.4f * glm::cos(glm::radians(glm::vec3(hue, hue + 120, hue + 240)));
    p.Fill(Colour(sky, 1.0f));
    p.Circle({w * 0.78f, ht * 0.28f}, 22.0f, Rgb(255, 236, 150));
    p.Rect(0, ht * 0.62f, w, ht * 0.38f, Rgb(70, 72, 80));
    p.Rect(0, ht * 0.60f, w, 6, Rgb(240, 240, 240));
    // Two columns of eight squares, 60 pixels high in all, reaching from the road's upper edge
    // almost to the bottom of the picture.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 2; ++j)
            p.Rect(30.0f + 8.0f * j, ht * 0.62f + 7.5f * i, 8, 7.5f,
                   (i + j) % 2 ? Rgb(20, 20, 20) : Rgb(250, 250, 250));
    const float kx = w * 0.45f, ky = ht * 0.72f;
    // The hue opposite the sky's, so the kart stands out.
    const glm::vec3 body =
        glm::vec3(0.5f) + 0.45f * glm::cos(glm::radians(glm::vec3(hue + 180, hue + 300, hue + 60)));
    p.RoundRect(kx - 50, ky - 18, 100, 22, 8, Colour(body, 1.0f));
    p.RoundRect(kx - 14, ky - 34, 30, 20, 8, Rgb(235, 235, 240));
    p.Circle({kx - 32, ky + 8}, 11, Rgb(25, 25, 28));
    p.Circle({kx + 34, ky + 8}, 11, Rgb(25, 25, 28));
    // Streaks behind the kart, each 18 pixels further back and 8 lower than the one before.
    for (int i = 0; i < 3; ++i)
        p.Line({kx - 70 - 18.0f * i, ky - 12 + 8.0f * i}, {kx - 58 - 18.0f * i, ky - 12 + 8.0f * i}, 3,
               Rgb(255, 255, 255));
    return p.image;
}

Image Coin() {
    const int s = 64;
    Painter p(s, s);
    // The larger, darker disc stays visible as a rim of about 6 pixels around the second.
    p.Circle({s * 0.5f, s * 0.5f}, s * 0.46f, Rgb(214, 150, 20));
    p.Circle({s * 0.5f, s * 0.5f}, s * 0.36f, Rgb(255, 206, 60));
    p.RoundRect(s * 0.44f, s * 0.28f, s * 0.12f, s * 0.44f, 3, Rgb(214, 150, 20));
    return p.image;
}

std::map<std::string, std::function<Image()>>& Registered() {
    // Created on first use, so Register also works while other static objects are still being set
    // up. There is no lock; calls from several threads need their own.
    static std::map<std::string, std::function<Image()>> registered;
    return registered;
}
// Afterwards a registered name goes back to its built-in picture, or to being a panel if it has
// none.
void ForgetRegistered() {
    Registered().clear();
}
TW_REGISTER_RESET(ForgetRegistered);

// Chooses without drawing. The order of the tests matters, as the first match wins. The returned
// function may hold the font pointer, so the font must outlive it.
std::function<Image()> Maker(const std::string& name, const FontAtlas* font) {
    const std::string key = Key(name);
    if (key.empty()) return {};
    // Looked up first, so a registered picture replaces a built-in one of the same key.
    if (auto it = Registered().find(key); it != Registered().end()) return it->second;
    if (auto country = CountryFlag(key)) return country;
    if (key == "FLAG" || key == "FLAGCHEQUERED" || key == "CHEQUERED") return FlagChequered;
    // Must come after the countries and the chequered flag, as it takes any key with FLAG in it.
    // The key is captured by copy because the function runs after this one has returned.
    if (key.find("FLAG") != std::string::npos) return [key] { return FlagFromHash(Hash(key)); };
    if (StartsWith(key, "AVATAR")) return [key] { return Avatar(Hash(key)); };
    char digit = 0;
    if (IsDigitName(key, digit)) return [digit, font] { return Digit(digit, font); };
    if (key == "LIGHTRED") return [] { return StartLight(Rgb(235, 30, 30), true); };
    if (key == "LIGHTGREEN") return [] { return StartLight(Rgb(40, 220, 70), true); };
    if (key == "LIGHTAMBER" || key == "LIGHTYELLOW")
        return [] { return StartLight(Rgb(255, 190, 20), true); };
    if (key == "LIGHTOFF") return [] { return StartLight(Rgb(235, 30, 30), false); };
    if (EndsWith(key, "GLOW")) return Glow;
    if (key == "ARROWRIGHT") return [] { return Arrow(0); };
    if (key == "ARROWDOWN") return [] { return Arrow(1); };
    if (key == "ARROWLEFT") return [] { return Arrow(2); };
    if (key == "ARROWUP") return [] { return Arrow(3); };
    if (key == "PEDALGAS" || key == "GAS") return [] { return Pedal(true); };
    if (key == "PEDALBRAKE" || key == "BRAKE") return [] { return Pedal(false); };
    if (key == "ELIMINATEDMARK") return Eliminated;
    // A word must follow, so plain "Banner" is a panel. The word comes from the key:
    // "Banner_Hello" reads HELLO. The hash covers the prefix as well.
    if (StartsWith(key, "BANNER") && key.size() > 6)
        return [key, font] { return Sign(key.substr(6), Hash(key), false, font); };
    if (StartsWith(key, "POSTER") && key.size() > 6)
        return [key, font] { return Sign(key.substr(6), Hash(key), true, font); };
    // Digits alone may follow, so "Crowded" does not match. The last digit is the frame: CROWD12
    // draws frame 2.
    if (StartsWith(key, "CROWD") && key.size() > 5 &&
        key.find_first_not_of("0123456789", 5) == std::string::npos)
        return [key] { return Crowd(static_cast<int>(key[key.size() - 1] - '0')); };
    if (StartsWith(key, "PROMO")) return [key] { return PromoPoster(Hash(key)); };
    if (key == "COIN") return Coin;
    return {};
}

Image LoadPng(const std::string& path) {
    int w = 0, h = 0, channels = 0;
    // The 4 asks stb_image for RGBA whatever the file holds; `channels` receives the file's own
    // count. The buffer belongs to stb_image and is freed once copied.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) return {};
    Image image(w, h);
    // Widening before the multiplication keeps the byte count from overflowing an int.
    std::copy(data, data + static_cast<size_t>(w) * h * 4, image.rgba.begin());
    stbi_image_free(data);
    return image;
}

}  // namespace

Image SpriteLibrary::Draw(const std::string& name, const FontAtlas* font) {
    const auto make = Maker(name, font);
    // Panels and names without a letter or digit give an empty image.
    return make ? make() : Image{};
}

void SpriteLibrary::Register(const std::string& name, std::function<Image()> make) {
    // Stored under the same key that Maker looks up, so any spelling with equal letters and digits
    // finds it. A second call for a key replaces the first; an empty key or function is ignored.
    const std::string key = Key(name);
    if (key.empty() || !make) return;
    Registered()[key] = std::move(make);
}

bool SpriteLibrary::IsPanel(const std::string& name) {
    // No picture is drawn, and the choice does not depend on the font, so null will do. Files are
    // not considered: a panel's name can still give an image through Load.
    return !Maker(name, nullptr);
}

Image SpriteLibrary::Load(const std::string& name, const std::string& directory, const FontAtlas* font) {
    // A name with a slash or two dots skips the file lookup and goes straight to Draw. The file is
    // sought under the name as given, not its key, so spelling matters here.
    if (!directory.empty() && !name.empty() && name.find('/') == std::string::npos &&
        name.find("..") == std::string::npos) {
        // With an error code, a path that cannot be examined counts as no file and does not throw.
        std::error_code ec;
        const std::filesystem::path file = std::filesystem::path(directory) / (name + ".png");
        if (std::filesystem::is_regular_file(file, ec)) {
            Image image = LoadPng(file.string());
            // A file that cannot be decoded comes back empty, and the picture is then drawn from
            // its name.
            if (!image.Empty()) return image;
        }
    }
    return Draw(name, font);
}

}  // namespace tw
