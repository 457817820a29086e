#include "tracking/HealthBarFollow.h"

#include "engine/Device.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widget.h"
#include "tracking/ScreenProjection.h"

namespace {
const glm::vec2 kOffScreen{-10000.0f, -10000.0f};
}

void HealthBarFollow::LateUpdate() {
    tw::Widget* widget = widget_.get();
    if (!widget || widget->IsDestroyed()) {
        widget = GetComponent<tw::Widget>();
        if (widget) widget_ = widget->HandleAs<tw::Widget>();
    }
    tw::GameObject* t = target.get();
    tw::Camera* cam = viewCamera.get();
    if (!widget) return;
    widget->anchorMin = widget->anchorMax = glm::vec2(0.0f);
    const float w = static_cast<float>(tw::Device::screenWidth());
    const float h = static_cast<float>(tw::Device::screenHeight());
    if (!t || !cam || !t->activeInHierarchy() || w <= 0.0f || h <= 0.0f) {
        widget->anchoredPosition = kOffScreen;
        return;
    }
    const glm::vec3 screen = ScreenProjection::Of(*cam, w, h)(t->transform.position() + worldOffset);
    tw::Canvas* canvas = widget->canvas();
    const float factor = canvas ? canvas->ScaleFactor() : 0.0f;
    const float scale = factor > 0.0f ? factor : 1.0f;
    widget->anchoredPosition = screen.z > 0.0f ? glm::vec2(screen.x, screen.y) / scale : kOffScreen;
}
