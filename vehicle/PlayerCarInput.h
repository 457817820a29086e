#pragma once
#include "engine/Component.h"

namespace tw {

class AIDriver;
class CarController;

// On the player's karts: maps keyboard and gamepad axes ("Horizontal"/"Vertical", Space brakes) and,
// with the Mobile controller type, the touch-control buttons onto the kart's CarController each
// frame. Steering that is only ever full or nothing (keys, the gamepad's pad, the touch buttons)
// is shaped: it ramps in over a short time and turns less the faster the kart goes, so a tap
// corrects the line instead of throwing the kart across the road. A stick steers as it is held. Stands aside
// while an enabled AIDriver on the same kart drives it (autoplay), and while the kart is not under control,
// so a stop the race ordered holds. The kart whose input was switched on last is the active player vehicle
// (PlayerVehicle) until it is switched off.
class PlayerCarInput : public Component {
  public:
    // Time (s) a held digital steer takes to reach full lock at top speed; at a crawl it is near
    // instant, as the kart barely turns there anyway.
    float steerRampSeconds = 0.25f;
    // Share of the steering lock that digital steering keeps at top speed (full at standstill).
    float steerAtTopSpeed = 0.5f;

    // The steering a held digital input of `target` (-1, 0 or 1) gives after `dt`, starting from
    // `current` (the unshaped ramp value), at `speedFraction` (0..1) of the kart's top speed.
    // Returns the new ramp value; ShapedSteer turns it into the kart's steer input.
    static float RampSteer(float current, float target, float speedFraction, float rampSeconds, float dt);
    static float ShapedSteer(float ramp, float speedFraction, float atTopSpeed);

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

  private:
    CarController* Car();
    bool ComputerDriven();
    Handle<CarController> car_;
    Handle<AIDriver> driver_;  // the driver switched on when last asked, tried first
    float steerRamp_ = 0.0f;
};

}  // namespace tw
