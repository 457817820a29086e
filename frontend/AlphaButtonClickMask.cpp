/*
 * Decides whether a screen point hits a visible part of a picture. Start loads the alpha bytes and
 * size once; from then on IsRaycastLocationValid turns the point into fractions of the widget's
 * rectangle and asks AlphaAt for the opacity there. When loading fails the size stays 0, which
 * HasPixels reports, and both tests then treat the whole rectangle as opaque.
 */
#include "frontend/AlphaButtonClickMask.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "frontend/PictureAlpha.h"
#include "race/RaceOptions.h"

void AlphaButtonClickMask::Start() {
    if (auto* own = GetComponent<tw::ui::Image>()) _image = own->HandleAs<tw::ui::Image>();
    const tw::ui::Image* widget = _image.get();
    // A plain panel (no picture behind the name, no file in the sprite folder) has no pixels.
    PictureAlpha picture;
    if (widget)
        picture = PictureAlpha::Load(widget->sprite,
                                     (std::filesystem::path(RaceOptions::contentDir) / "sprites").string());
    if (picture.Empty()) {
        tw::Log::Error("This script need an Image with a readbale Texture2D to work.");
        return;
    }
    width_ = picture.width;
    height_ = picture.height;
    alpha_ = std::move(picture.alpha);
}

float AlphaButtonClickMask::AlphaAt(glm::vec2 uv) const {
    if (!HasPixels()) return 1.0f;
    // Pixel centres lie at half positions, hence the 0.5. In a picture 4 pixels wide, 0.5 gives
    // 1.5, so pixels 1 and 2 count equally.
    const float fx = std::clamp(uv.x, 0.0f, 1.0f) * width_ - 0.5f;
    const float fy = std::clamp(uv.y, 0.0f, 1.0f) * height_ - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    const auto at = [&](int x, int y) {
        // At an edge a neighbour falls outside the picture (x0 is -1 for uv.x 0), so the edge
        // pixel is repeated.
        x = std::clamp(x, 0, width_ - 1);
        y = std::clamp(y, 0, height_ - 1);
        return alpha_[static_cast<size_t>(y) * width_ + x] / 255.0f;
    };
    const float top = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
    const float bottom = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
    return top * (1 - ty) + bottom * ty;
}

bool AlphaButtonClickMask::IsRaycastLocationValid(glm::vec2 screenPoint) const {
    const tw::ui::Image* widget = _image.get();
    if (!widget) return true;
    // Normalised against the widget's own rectangle, wherever its pivot sits; outside it, or without
    // readable pixels, the plain rectangle test decides.
    const tw::Rect rect = widget->ScreenRect();
    if (!rect.Contains(screenPoint)) return false;
    // Returning here also keeps a zero width or height out of the divisions below.
    if (!HasPixels() || rect.width <= 0.0f || rect.height <= 0.0f) return true;
    const glm::vec2 uv((screenPoint.x - rect.x) / rect.width, (screenPoint.y - rect.y) / rect.height);
    return AlphaAt(uv) > kAlphaThreshold;
}
