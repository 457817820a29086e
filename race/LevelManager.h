#pragma once
#include <vector>

#include "engine/Component.h"
#include "race/LevelData.h"

namespace tw {
class WaypointRoute;
}
class FinishPointEffects;

// On the root of every track template: the track's checkpoints, spawn points, computer route,
// finish and the objects the match types switch on.
class LevelManager : public tw::Component {
  public:
    int totalLaps = 1;
    std::vector<tw::Handle<tw::GameObject>> collectableObject;        // come back at every lap
    std::vector<tw::Handle<tw::GameObject>> rankPositionCheckPoints;  // driving order; last = lap line
    tw::Handle<tw::WaypointRoute> waypointsAIContainer;
    std::vector<tw::Handle<tw::GameObject>> vehiclePositions;  // spawn points, the player's first
    tw::Handle<FinishPointEffects> vfxEffects;
    tw::Handle<tw::GameObject> finishPoint;  // what the camera looks at after the win
    bool isContainStartCutScene = false;
    std::vector<tw::Handle<tw::GameObject>> timeCheckPoints;
    std::vector<tw::Handle<tw::GameObject>> fuelTankObj;
    tw::Handle<tw::GameObject> fuelTankParent;
    tw::Handle<tw::GameObject> timeCheckPointParent;

    void SetLevelManagerData(const LevelSelectionData& levelData);
    void EnableCollectableNextLap();

    // Numbers the checkpoints 1..N in driving order.
    void Start() override;

  private:
    void HandleModes(const LevelSelectionData& levelData);
};
