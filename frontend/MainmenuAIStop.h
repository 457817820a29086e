#pragma once
#include "engine/Component.h"
#include "engine/Handle.h"

// A trigger on the track behind the main menu: each computer kart ("Cars") that reaches it is sent
// back, alternately to the first and the third start position, so the backdrop's karts keep driving
// the same stretch.
class MainmenuAIStop : public tw::Component {
  public:
    int carHitCount = 0;
    tw::Handle<tw::GameObject> car1StartPos;
    tw::Handle<tw::GameObject> car3StartPos;
    tw::Handle<tw::GameObject> car2StartPos;

    void OnTriggerEnter(tw::Collider& other) override;
};
