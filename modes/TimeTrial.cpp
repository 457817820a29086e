/*
 * Counts levelTime down during play and fails the level once it is below zero. Awake subscribes to
 * the collector's static timer event, through which pickups add seconds, and OnDisable takes the
 * subscription back. Update leaves the stepping and the text to Countdown, so the display changes
 * only when the whole seconds do.
 */
#include "modes/TimeTrial.h"

#include <string>

#include "engine/Log.h"
#include "engine/Time.h"
#include "modes/Countdown.h"
#include "modes/ModeDashboard.h"
#include "modes/PickUpHelper.h"
#include "race/GameManager.h"
#include "race/LevelManager.h"
#include "vehicle/Dashboard.h"

namespace {
// The warning comes on once less than this share of the starting time is left.
constexpr float kWarningShare = 0.2f;
}  // namespace

TimeTrial::TimeTrial() {
    Bind("UpdateTimeOnPickUp", &TimeTrial::UpdateTimeOnPickUp);
}

void TimeTrial::UpdateTimeOnPickUp(float value) {
    levelTime += value;
}

void TimeTrial::Awake() {
    PickUpHelper::timer.Subscribe(*this, [this](float value) { UpdateTimeOnPickUp(value); });
}

void TimeTrial::Start() {
    // Taken once, so time pickups lengthen levelTime but do not move the warning threshold.
    totalTime = levelTime;
    tw::Dashboard* dashboard = FindModeDashboard();
    dashBoardInputs = dashboard ? dashboard->HandleAs<tw::Dashboard>() : tw::Handle<tw::Dashboard>();
    auto* level = GetComponent<LevelManager>();
    levelManager = level ? level->HandleAs<LevelManager>() : tw::Handle<LevelManager>();
    if (dashboard) dashboard->TimerDisplayStatus(true);
}

void TimeTrial::Update() {
    GameManager* gm = GameManager::Live();
    if (!gm || gm->gameState != GameState::GamePlay) return;
    tw::Dashboard* dashboard = dashBoardInputs.get();
    // Tested before the step, so the loss falls in the frame after the one that went below zero.
    if (levelTime < 0.0f) {
        gm->gameState = GameState::GameLose;
        gm->LevelFailed();
        if (dashboard) dashboard->OutOfTimerCheck(false);
        tw::Log::Info("Level Failed");
        return;
    }
    std::string text;
    if (!Countdown::Tick(levelTime, tempTime, tw::Time::deltaTime, text)) return;
    if (!dashboard) return;
    dashboard->SetTimer(text);
    // With 30 s at the start the limit is 6 s: the warning comes on as the whole seconds go from 6
    // to 5.
    dashboard->OutOfTimerCheck(levelTime < totalTime * kWarningShare);
}

void TimeTrial::OnDisable() {
    PickUpHelper::timer.Unsubscribe(*this);
}
