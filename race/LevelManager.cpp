/*
 * Fits a track to the chosen level and numbers its checkpoints. SetLevelManagerData stores the lap
 * count and sets up the match type; for Time_Out and Fuel_Killer this also fills
 * collectableObject. EnableCollectableNextLap then works on that list, so it must be called after
 * the setup to bring those objects back.
 */
#include "race/LevelManager.h"

#include "engine/GameObject.h"
#include "modes/FuelTrial.h"
#include "modes/KnockoutTrial.h"
#include "modes/TimeTrial.h"
#include "tracking/CheckPointChecker.h"

namespace {
constexpr float kKnockoutIntervalSeconds = 25.0f;
}

void LevelManager::SetLevelManagerData(const LevelSelectionData& levelData) {
    totalLaps = levelData.totalLaps;
    HandleModes(levelData);
}

// Match-type components are added at run time so that one template serves every match type.
void LevelManager::HandleModes(const LevelSelectionData& levelData) {
    switch (levelData.matchType) {
        case MatchType::Time_KnockOut:
            gameObject().AddComponent<KnockoutTrial>()->knockoutTotalTime = kKnockoutIntervalSeconds;
            break;
        case MatchType::Super_Challenge:
            // Keeps the player's spawn point and one more. The size test matters because resize
            // would pad a shorter list with empty handles.
            if (vehiclePositions.size() > 2) vehiclePositions.resize(2);
            break;
        case MatchType::Time_Out:
            gameObject().AddComponent<TimeTrial>();
            if (tw::GameObject* parent = timeCheckPointParent.get()) parent->SetActive(true);
            collectableObject = timeCheckPoints;
            break;
        case MatchType::Fuel_Killer:
            gameObject().AddComponent<FuelTrial>();
            if (tw::GameObject* parent = fuelTankParent.get()) parent->SetActive(true);
            collectableObject = fuelTankObj;
            break;
        case MatchType::Normal:
        case MatchType::Multiplayer:
            break;
    }
}

void LevelManager::EnableCollectableNextLap() {
    for (auto& item : collectableObject)
        if (tw::GameObject* o = item.get()) o->SetActive(true);
}

void LevelManager::Start() {
    for (size_t i = 0; i < rankPositionCheckPoints.size(); ++i) {
        tw::GameObject* cp = rankPositionCheckPoints[i].get();
        if (!cp) continue;
        // The number comes from the list position, so an empty slot leaves a gap: if the second is
        // missing, the third still gets 3.
        if (auto* checker = cp->GetComponent<CheckPointChecker>())
            checker->checkPointNumber = static_cast<int>(i) + 1;
    }
}
