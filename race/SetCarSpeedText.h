#pragma once
#include "engine/Component.h"
#include "engine/ui/Widgets.h"

// The speed readout with the player's name (over the player's kart), flag and avatar.
class SetCarSpeedText : public tw::Component {
  public:
    tw::Handle<tw::TextMesh> carSpeed;
    tw::Handle<tw::TextMesh> Username;
    tw::Handle<tw::Text> CarSpeed1;
    tw::Handle<tw::Image> PlayerFlag;
    tw::Handle<tw::Image> PlayerAvatar;  // the profile's avatar beside the flag

    void OnEnable() override;
    void Update() override;
};
