/*
 * Runs the fuel match on top of the kart's own fuel system. Start shows the fuel indicator and
 * schedules EnableFuelConsumption, which switches the drain on and ties it to the GamePlay state.
 * Update then watches the tank and fails the level when it is empty.
 */
#include "modes/FuelTrial.h"

#include "modes/ModeDashboard.h"
#include "race/GameManager.h"
#include "race/LevelManager.h"
#include "vehicle/CarController.h"
#include "vehicle/Dashboard.h"

namespace {
constexpr float kConsumptionDelay = 0.2f;
}

FuelTrial::FuelTrial() {
    // Start passes this same string to Invoke, so the two must stay equal.
    Bind("EnableFuelConsumption", &FuelTrial::EnableFuelConsumption);
}

void FuelTrial::Start() {
    tw::Dashboard* dashboard = FindModeDashboard();
    dashBoardInputs = dashboard ? dashboard->HandleAs<tw::Dashboard>() : tw::Handle<tw::Dashboard>();
    auto* level = GetComponent<LevelManager>();
    levelManager = level ? level->HandleAs<LevelManager>() : tw::Handle<LevelManager>();
    if (dashboard)
        if (tw::GameObject* indicator = dashboard->fuelIndicator.get()) indicator->SetActive(true);
    Invoke("EnableFuelConsumption", kConsumptionDelay);
}

void FuelTrial::EnableFuelConsumption() {
    GameManager* gm = GameManager::Live();
    tw::CarController* car = gm ? gm->currentKart.get() : nullptr;
    if (!car) return;
    car->fuelConsumption = true;
    // The tank drains only while the race is in play: not under the lights, paused or after the end.
    if (!car->consumptionGate)
        car->consumptionGate = [] {
            // Looked up afresh on each call, so the gate holds no pointer to a controller that may
            // be gone.
            GameManager* live = GameManager::Live();
            return live && live->gameState == GameState::GamePlay;
        };
}

void FuelTrial::Update() {
    GameManager* gm = GameManager::Live();
    if (!gm || gm->gameState != GameState::GamePlay) return;
    tw::CarController* car = gm->currentKart.get();
    if (!car || car->fuelTank > 0.0f) return;
    // Leaving GamePlay makes the next Update return early, so the loss is not reported every
    // frame.
    gm->gameState = GameState::GameLose;
    gm->LevelFailed();
}
