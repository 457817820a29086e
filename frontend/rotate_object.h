#pragma once
#include "engine/Component.h"

// On the garage's kart display: a finger (or the mouse) dragged across the screen turns the kart
// about the vertical; let go, it eases back to its resting angle by a share of the remaining turn
// each frame (and not at all while the game is paused).
class rotate_object : public tw::Component {
  public:
    static constexpr float kRestYaw = 147.07f;
    static constexpr float kEaseShare = 0.05f;

    float rotSpeed = 1.0f;
    bool rotation_state_bool = true;  // no finger on the screen
    int tempIndex = 0;                // finger id of the touch that drags

    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;

    // The local yaw in degrees, in [0, 360).
    float LocalYaw() const;
};
