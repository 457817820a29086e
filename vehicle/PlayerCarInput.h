#pragma once
#include "engine/Component.h"

namespace tw {

class CarController;

// On the player's karts: maps keyboard and gamepad axes ("Horizontal"/"Vertical", Space brakes) and,
// with the Mobile controller type, the touch-control buttons onto the kart's CarController each
// frame. Stands aside while an enabled AIDriver on the same kart drives it (autoplay), and while
// the kart is not under control, so a stop the race ordered holds. The kart whose input was
// switched on last is the active player vehicle (PlayerVehicle) until it is switched off.
class PlayerCarInput : public Component {
  public:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

  private:
    CarController* Car();
    Handle<CarController> car_;
};

}  // namespace tw
