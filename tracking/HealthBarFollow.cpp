/*
 * Each LateUpdate projects the target's position plus worldOffset through the shared
 * ScreenProjection, divides the pixel result by the canvas scale and writes it to the holder's
 * anchoredPosition. Hiding means parking the holder at a far-off position, so no active flag is
 * touched. The canvas scale is kept between frames and worked out again when one of its inputs
 * differs.
 */
#include "tracking/HealthBarFollow.h"

#include <bit>
#include <cstdint>

#include "engine/Device.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widget.h"
#include "tracking/ScreenProjection.h"

namespace {
const glm::vec2 kOffScreen{-10000.0f, -10000.0f};
}

// Canvas::ScaleFactor depends on nothing but the canvas's settings and the screen size, so while
// those are the same bit for bit the answer is too.
float HealthBarFollow::CanvasScale(const tw::Canvas& canvas, int screenWidth, int screenHeight) {
    // A NaN setting equals itself this way, so it does not force a new calculation every frame.
    auto same = [](float a, float b) {
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    };
    KeptScale& k = kept_;
    if (k.canvas != &canvas || k.w != screenWidth || k.h != screenHeight ||
        !same(k.reference.x, canvas.referenceResolution.x) ||
        !same(k.reference.y, canvas.referenceResolution.y) || !same(k.match, canvas.matchWidthOrHeight) ||
        k.shorterSide != canvas.matchShorterSide || k.fit != canvas.fitReference) {
        // Filled by position: the order must match KeptScale's members, with the new scale last.
        k = {&canvas,
             screenWidth,
             screenHeight,
             canvas.referenceResolution,
             canvas.matchWidthOrHeight,
             canvas.matchShorterSide,
             canvas.fitReference,
             canvas.ScaleFactor()};
    }
    return k.scale;
}

void HealthBarFollow::LateUpdate() {
    tw::Widget* widget = widget_.get();
    // Looked up again each frame until a widget is found, or after the kept one is destroyed.
    if (!widget || widget->IsDestroyed()) {
        widget = GetComponent<tw::Widget>();
        if (widget) widget_ = widget->HandleAs<tw::Widget>();
    }
    tw::GameObject* t = target.get();
    tw::Camera* cam = viewCamera.get();
    if (!widget) return;
    widget->anchorMin = widget->anchorMax = glm::vec2(0.0f);
    const int screenWidth = tw::Device::screenWidth(), screenHeight = tw::Device::screenHeight();
    const float w = static_cast<float>(screenWidth);
    const float h = static_cast<float>(screenHeight);
    if (!t || !cam || !t->activeInHierarchy() || w <= 0.0f || h <= 0.0f) {
        widget->anchoredPosition = kOffScreen;
        return;
    }
    const glm::vec3 screen = ScreenProjection::Of(*cam, w, h)(t->transform.position() + worldOffset);
    tw::Canvas* canvas = widget->canvas();
    // With no canvas, or a factor of zero or less, pixels serve as canvas units, which also avoids
    // dividing by zero.
    const float factor = canvas ? CanvasScale(*canvas, screenWidth, screenHeight) : 0.0f;
    const float scale = factor > 0.0f ? factor : 1.0f;
    // At scale 2 the pixel (960, 540) becomes (480, 270).
    widget->anchoredPosition = screen.z > 0.0f ? glm::vec2(screen.x, screen.y) / scale : kOffScreen;
}
