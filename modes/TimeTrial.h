#pragma once
#include "engine/Component.h"
#include "race/ObjectTemplate.h"

namespace tw {
class Dashboard;
}
class LevelManager;

// The time-out match: a countdown on the dashboard that time pickups lengthen; the race is lost
// when it runs out. Added to the track's root at run time, so every field starts as below.
class TimeTrial : public tw::Component {
  public:
    float levelTime = 30.0f;
    float tempTime = 0.0f;  // the whole seconds at the last refresh of the display
    tw::Handle<tw::Dashboard> dashBoardInputs;
    ObjectTemplate timerTemplate;
    int amountToSpawn = 1;
    int pointsLength = 0;
    tw::Handle<LevelManager> levelManager;
    float totalTime = 0.0f;  // levelTime at start: the base of the low-time warning

    TimeTrial();

    void UpdateTimeOnPickUp(float value);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
};
