#pragma once

// What the collector on the player's kart sees of a pickup.
class IPickup {
  public:
    virtual ~IPickup() = default;
    // The amount the pickup gives (litres or seconds).
    virtual float GetValue() = 0;
    virtual void PlaySound() = 0;
};
