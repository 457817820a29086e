#pragma once
#include "engine/Component.h"
#include "engine/Handle.h"

// A glow that shows when its holder is enabled and hides itself `_time` seconds of game time later;
// each enabling starts the cycle again, and disabling the holder puts the glow out at once.
class ObjectActivation : public tw::Component {
  public:
    tw::Handle<tw::GameObject> _object;
    float _time = 1.0f;

    ObjectActivation();
    void OnEnable() override;
    void OnDisable() override;
    void ActivateGlow();

  private:
    tw::Routine HideAfter(float seconds);
    tw::RoutineId hiding_ = 0;
};
