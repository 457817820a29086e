#pragma once
#include "engine/Component.h"

// Stops a touch control's hint animation the first time the control is pressed.
class AnimationStopGas : public tw::Component {
  public:
    void Update() override;
};
