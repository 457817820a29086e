#pragma once
#include "engine/Component.h"

// Turns its object about the vertical and bobs it up and down (pickups waiting to be taken).
class Spinner : public tw::Component {
  public:
    float degreesPerSecond = 120.0f;
    float bobHeight = 0.25f;
    float bobSeconds = 1.6f;

    void Start() override;
    void Update() override;

  private:
    float baseY_ = 0.0f;
    float phase_ = 0.0f;
    float yaw_ = 0.0f;
};
