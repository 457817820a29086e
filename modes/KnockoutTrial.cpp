#include "modes/KnockoutTrial.h"

#include <string>

#include "engine/Time.h"
#include "modes/Countdown.h"
#include "modes/KartElimination.h"
#include "modes/ModeDashboard.h"
#include "race/GameManager.h"
#include "vehicle/Dashboard.h"

void KnockoutTrial::Start() {
    knockoutTime = knockoutTotalTime;
    tw::Dashboard* dashboard = FindModeDashboard();
    dashBoardInputs = dashboard ? dashboard->HandleAs<tw::Dashboard>() : tw::Handle<tw::Dashboard>();
    if (dashboard) dashboard->TimerDisplayStatus(true);
}

void KnockoutTrial::Update() {
    GameManager* gm = GameManager::Live();
    if (!gm || gm->gameState != GameState::GamePlay) return;
    if (knockoutTime < 0.0f) {
        knockoutTime = knockoutTotalTime;
        // The race controller takes the last kart of the list as it stands now; note who that is
        // and when, for the race report.
        CheckPointTriggered* last = gm->allCars->size() > 1 ? gm->allCars->back().get() : nullptr;
        gm->EliminateLastPlayer();
        if (last) KartElimination::Record(last->gameObject());
        return;
    }
    std::string text;
    if (!Countdown::Tick(knockoutTime, tempTime, tw::Time::deltaTime, text)) return;
    if (tw::Dashboard* dashboard = dashBoardInputs.get()) dashboard->SetTimer(text);
}
