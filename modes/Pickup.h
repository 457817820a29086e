#pragma once
#include "engine/Component.h"

// Base of the pickup components; only its kinds are placed in a scene.
class Pickup : public tw::Component {
  public:
    float fValue = 0.0f;

    virtual float GetValue() { return fValue; }
    virtual void PlaySound() {}

  protected:
    Pickup() = default;
};
