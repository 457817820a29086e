#pragma once
#include "engine/Component.h"
#include "modes/TimerEvent.h"

namespace tw {
class CarController;
class Collider;
}  // namespace tw

// The pickup collector, on the root of the player's kart next to its car controller. Fuel cans
// fill that kart's tank; time pickups go to whoever listens on `timer` (the time-out match).
class PickUpHelper : public tw::Component {
  public:
    static TimerEvent timer;

    tw::Handle<tw::CarController> kartController;
    tw::Handle<tw::GameObject> collidedObj;  // the pickup collected last

    void Start() override;
    void OnTriggerEnter(tw::Collider& other) override;

    static void Reset() { timer.Clear(); }
};
