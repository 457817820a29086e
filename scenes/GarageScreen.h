#pragma once
#include <vector>

#include "engine/Scene.h"
#include "race/LevelData.h"

class GarageController;

// The garage as the menu shows it: a 3D set (floor, back wall, a camera and one model per kart
// on the display point) and the garage's controls laid out on a panel.
struct GarageScreen {
    GarageController* garage = nullptr;
    tw::GameObject* set = nullptr;    // the 3D garage set, with its own camera
    tw::GameObject* panel = nullptr;  // the controls
};

class GarageScreenBuilder {
  public:
    GarageScreenBuilder() = delete;

    // The set is a root object of the scene, the controls go on `panel` (a full-screen widget),
    // and the controller on `controllerHost`, which outlives both being switched off.
    static GarageScreen Build(tw::Scene& scene, tw::GameObject& panel, tw::GameObject& controllerHost,
                              const std::vector<KartProperties>& karts);
};
