#pragma once
#include <string>

#include "modes/IPickup.h"
#include "modes/Pickup.h"

// A fuel can: litres added to the player's tank when collected.
class Fuel : public Pickup, public IPickup {
  public:
    float value = 2.0f;
    std::string pickupClip;

    float GetValue() override { return value; }
    // Plays pickupClip once on the can's own sound source while "SoundCheck" is above 0.
    void PlaySound() override;
};
