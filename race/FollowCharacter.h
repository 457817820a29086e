#pragma once
#include "engine/Component.h"

// Keeps its object over a target on the ground plane, turned with the target's heading (the
// minimap camera over the player's kart).
class FollowCharacter : public tw::Component {
  public:
    tw::Handle<tw::GameObject> MainTarget;

    void LateUpdate() override;

  private:
    bool ownAnglesRead_ = false;
    float ownPitch_ = 0.0f;
    float ownRoll_ = 0.0f;
};
