#pragma once
#include "engine/Component.h"
#include "engine/Handle.h"

namespace tw {
class Camera;
}

// Keeps what a camera shows across no narrower than on the reference window: on a window narrower
// than `aspect` (a phone held upright) the vertical field of view opens up so the stand and its
// kart keep their share of the width instead of swelling past the screen's sides.
class KeepViewWidth : public tw::Component {
  public:
    tw::Handle<tw::Camera> camera;
    float fieldOfView = 60.0f;  // vertical, degrees, at `aspect` or wider
    float aspect = 16.0f / 9.0f;

    // The vertical field of view for a window of this shape.
    static float FieldOfViewFor(float fieldOfView, float aspect, float width, float height);
    void LateUpdate() override;
};
