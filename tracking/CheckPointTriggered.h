#pragma once
#include <memory>
#include <vector>

#include "engine/Component.h"

namespace tw {
class CarController;
class Collider;
}  // namespace tw
class CarStats;

// A kart's checkpoint counter: the number of the last checkpoint passed in order this lap.
class CheckPointTriggered : public tw::Component {
  public:
    int triggeredCheckPoint = 0;
    tw::Handle<tw::GameObject> thisKart;  // the kart's root object

    // The floating position label of a computer kart changes only when the kart enters a
    // trigger volume, not every frame.
    void OnTriggerEnter(tw::Collider& other) override;

    // The kart's race record and car controller, on the same object.
    CarStats* stats() const;
    tw::CarController* car() const;

  private:
    mutable tw::Handle<CarStats> stats_;
};

// The race list: one counter per racing kart, shared between the race controller and the ranking.
using KartList = std::vector<tw::Handle<CheckPointTriggered>>;
