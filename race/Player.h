#pragma once
#include "engine/Component.h"

// Moves its object with the keyboard axes: turns on "Horizontal", drives on "Vertical".
class Player : public tw::Component {
  public:
    float movementSpeed = 10.0f;  // units per second
    float turningSpeed = 60.0f;   // degrees per second

    void Update() override;
};
