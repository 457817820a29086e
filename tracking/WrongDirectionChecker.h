#pragma once
#include "engine/Component.h"

class CheckPointTriggered;

// On the player's kart (or a child that turns with it): every timeWait seconds of game time,
// shows the race's wrong-way warning while the kart faces away from its next checkpoint.
class WrongDirectionChecker : public tw::Component {
  public:
    tw::Handle<CheckPointTriggered> trigCheckPoint;
    int lastDistance = 0;
    int wrongDistance = 0;
    float timeWait = 3.0f;

    void Start() override;

  private:
    tw::Routine CheckDirection();
};
