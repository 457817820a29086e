#pragma once
#include "engine/Component.h"

namespace tw {
class Dashboard;
}

// The knockout match: every knockoutTotalTime seconds of play the kart in last place is out.
// Added to the track's root at run time.
class KnockoutTrial : public tw::Component {
  public:
    float knockoutTime = 25.0f;  // seconds left in the current interval
    float knockoutTotalTime = 25.0f;
    float tempTime = 0.0f;  // the whole seconds at the last refresh of the display
    tw::Handle<tw::Dashboard> dashBoardInputs;

    void Start() override;
    void Update() override;
};
