#pragma once
#include <glm/glm.hpp>

#include "engine/Component.h"

namespace tw {
class Camera;
class Canvas;
class Widget;
}  // namespace tw

// On a holder widget whose children are a battle kart's health bar: keeps the holder over a point
// of the 3D scene as seen through the race camera, and off screen while that point is behind the
// camera. It never shows or hides the bar itself; the race decides that.
class HealthBarFollow : public tw::Component {
  public:
    tw::Handle<tw::GameObject> target;
    tw::Handle<tw::Camera> viewCamera;
    glm::vec3 worldOffset{0.0f, 1.8f, 0.0f};

    void LateUpdate() override;

  private:
    float CanvasScale(const tw::Canvas& canvas, int screenWidth, int screenHeight);

    tw::Handle<tw::Widget> widget_;  // the holder's own widget, found once
    // The canvas's scale as last worked out, and everything it was worked out from.
    struct KeptScale {
        const tw::Canvas* canvas = nullptr;
        int w = 0, h = 0;
        glm::vec2 reference{0.0f};
        float match = 0.0f;
        bool shorterSide = false, fit = false;
        float scale = 1.0f;
    } kept_;
};
