#pragma once
#include <string>

#include "modes/IPickup.h"
#include "modes/Pickup.h"

// A time pickup: seconds added to the time-out countdown when collected.
class Timer : public Pickup, public IPickup {
  public:
    float value = 2.0f;
    std::string pickupClip;

    float GetValue() override { return value; }
    // Plays pickupClip once on the pickup's own sound source while "SoundCheck" is above 0.
    void PlaySound() override;
};
