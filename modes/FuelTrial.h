#pragma once
#include "engine/Component.h"
#include "race/ObjectTemplate.h"

namespace tw {
class Dashboard;
}
class LevelManager;

// The fuel match: the player's kart burns fuel during play and the race is lost when the tank
// is empty. Added to the track's root at run time.
class FuelTrial : public tw::Component {
  public:
    tw::Handle<LevelManager> levelManager;
    tw::Handle<tw::Dashboard> dashBoardInputs;
    ObjectTemplate fuelTemplate;
    int amountToSpawn = 1;
    int pointsLength = 0;

    FuelTrial();

    void EnableFuelConsumption();

    void Start() override;
    void Update() override;
};
