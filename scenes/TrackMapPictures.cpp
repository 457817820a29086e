/*
 * Registers one drawing function per country with the sprite library and does no drawing until
 * such a function is called. The call loads the track, fits its centre line to the card and paints
 * kerb, road and start mark over a grass panel, in that order. All three go through Blend, which
 * leaves the card's alpha alone, so nothing spills past the rounded corners.
 */
#include "scenes/TrackMapPictures.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Log.h"
#include "engine/render/SpriteLibrary.h"
#include "race/ContentLoader.h"

namespace {

// The map area on a level card, in pixels.
constexpr int kWidth = 528, kHeight = 170;
// The margin has to exceed the widest mark, the start disc of radius 6 + 2.5 = 8.5, or marks at
// the edge of the map would be cut off.
constexpr float kCorner = 14.0f, kMargin = 16.0f;

const glm::u8vec4 kGrass{41, 82, 51, 255}, kKerb{236, 236, 240, 255}, kRoad{58, 60, 68, 255},
    kStart{255, 206, 60, 255};

// Straight-alpha "over" of `c` with coverage `a` on one pixel.
void Blend(tw::Image& image, int x, int y, glm::u8vec4 c, float a) {
    if (!image.Contains(x, y) || a <= 0.0f) return;
    const glm::u8vec4 under = image.At(x, y);
    if (under.a == 0) return;  // outside the card's rounded corners
    const float k = std::min(1.0f, a);
    const glm::vec4 mixed = glm::mix(glm::vec4(under), glm::vec4(c), k);
    // Only the colour is mixed; keeping the alpha underneath leaves the card's soft corners as
    // they were.
    image.Set(x, y, glm::u8vec4(glm::round(glm::vec3(mixed)), under.a));
}

// A soft-edged disc; a line is a row of them a pixel apart.
void Disc(tw::Image& image, glm::vec2 centre, float radius, glm::u8vec4 c) {
    const int x0 = static_cast<int>(std::floor(centre.x - radius - 1)),
              x1 = static_cast<int>(std::ceil(centre.x + radius + 1));
    const int y0 = static_cast<int>(std::floor(centre.y - radius - 1)),
              y1 = static_cast<int>(std::ceil(centre.y + radius + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Measured from the pixel's centre. For radius 3 the coverage is 1 up to distance 2.5,
            // 0.5 at 3 and 0 from 3.5 on.
            const float d = glm::length(glm::vec2(x + 0.5f, y + 0.5f) - centre);
            Blend(image, x, y, c, std::clamp(radius - d + 0.5f, 0.0f, 1.0f));
        }
}

// Treats the points as a closed loop. Each segment leaves its end point to the next one's first
// disc, and a segment shorter than a pixel still gets one disc.
void Stroke(tw::Image& image, const std::vector<glm::vec2>& points, float radius, glm::u8vec4 c) {
    for (size_t i = 0; i < points.size(); ++i) {
        const glm::vec2 a = points[i], b = points[(i + 1) % points.size()];
        const int steps = std::max(1, static_cast<int>(glm::length(b - a)));
        for (int s = 0; s < steps; ++s)
            Disc(image, glm::mix(a, b, static_cast<float>(s) / static_cast<float>(steps)), radius, c);
    }
}

tw::Image GrassCard() {
    tw::Image image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Rounded corners, as the card's own panels have.
            const glm::vec2 p(x + 0.5f, y + 0.5f), half(kWidth * 0.5f, kHeight * 0.5f);
            // Signed distance to a rounded rectangle, negative inside. The corner pixel (0, 0)
            // gives q = (13.5, 13.5) and d of about 5.1, so it gets no cover.
            const glm::vec2 q = glm::abs(p - half) - half + glm::vec2(kCorner);
            const float d =
                glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - kCorner;
            const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (cover > 0.0f)
                image.Set(x, y,
                          {kGrass.r, kGrass.g, kGrass.b, static_cast<uint8_t>(std::lround(255 * cover))});
        }
    return image;
}

tw::Image DrawMap(const std::string& contentDir, CountryNames country) {
    tw::Image image = GrassCard();
    TrackData track;
    try {
        track = ContentLoader::LoadTrack(contentDir, country);
    } catch (const std::exception& e) {
        tw::Log::Error(std::string("track map: ") + e.what());
        return image;
    }
    // Also protects the front() calls below from an empty list.
    if (track.centerLine.size() < 2) return image;
    glm::vec2 lo = track.centerLine.front(), hi = lo;
    for (const glm::vec2& p : track.centerLine) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // The minimum of 1 avoids dividing by zero when the line runs straight along one axis.
    const glm::vec2 span = glm::max(hi - lo, glm::vec2(1.0f));
    // The tighter axis decides, so the shape is not stretched. A span of 200 by 100 gives
    // min(2.48, 1.38) = 1.38, drawn 276 by 138 at offset (126, 16).
    const float scale = std::min((kWidth - 2 * kMargin) / span.x, (kHeight - 2 * kMargin) / span.y);
    const glm::vec2 offset = (glm::vec2(kWidth, kHeight) - span * scale) * 0.5f;
    std::vector<glm::vec2> points;
    points.reserve(track.centerLine.size());
    // The world's +y (forward on the ground) is up on the card.
    for (const glm::vec2& p : track.centerLine)
        points.push_back({offset.x + (p.x - lo.x) * scale, kHeight - (offset.y + (p.y - lo.y) * scale)});
    // Half the road's width in pixels, held between 2.5 and 6 so a large track stays visible and a
    // small one does not fill the card.
    const float road = std::clamp(track.width * scale * 0.5f, 2.5f, 6.0f);
    // The kerb goes first and 1.5 wider; the road painted over it leaves only a rim on each side.
    Stroke(image, points, road + 1.5f, kKerb);
    Stroke(image, points, road, kRoad);
    Disc(image, points.front(), road + 2.5f, kStart);
    return image;
}

}  // namespace

void RegisterTrackMapPictures(const std::string& contentDir) {
    for (int i = 0; i < kCountryCount; ++i) {
        const auto country = static_cast<CountryNames>(i);
        // The lambda keeps its own copy of the path because it runs after this function has
        // returned.
        tw::SpriteLibrary::Register(std::string("Map_") + CountryName(country),
                                    [contentDir, country] { return DrawMap(contentDir, country); });
    }
}
