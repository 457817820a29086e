// In-race controls and displays: pause, camera views, lap counter, notices, position list.
#include <charconv>
#include <string_view>

#include <glm/gtc/quaternion.hpp>

#include "engine/AudioSource.h"
#include "engine/Time.h"
#include "frontend/SoundsManager.h"
#include "race/GameManager.h"
#include "race/LevelManager.h"
#include "tracking/CarPositionManager.h"
#include "tracking/CarStats.h"
#include "tracking/RankItemGameplay.h"
#include "vehicle/RaceCamera.h"

namespace {
// The near view looks down a little onto the road ahead.
constexpr float kNearViewPitchRadians = 0.27925268f;

void SetActive(const tw::Handle<tw::GameObject>& object, bool active) {
    if (tw::GameObject* o = object.get()) o->SetActive(active);
}
}  // namespace

// Resume, Restart and Home are the ways out of this pause, and each puts the time scale back to 1
// itself, because ResumeButton refuses to act once leaving_ is set.
void GameManager::PauseButton() {
    // Only a race that is starting or running can be paused: over a result or fail panel, or on
    // the way out, the button (and the back key) does nothing.
    if (leaving_ || (gameState != GameState::GamePlay && gameState != GameState::Starter)) return;
    if (SoundsManager::instance) {
        SoundsManager::instance->PlayButtonClickSound();
        SoundsManager::instance->StopAllSounds();
    }
    gameState = GameState::GamePause;
    tw::Time::timeScale = 0.0f;
    SetActive(lightParentObj, false);
    SetActive(pausePannel, true);
}

void GameManager::ResumeButton() {
    // Acting only on a paused race keeps a stray call from restarting time under the fail panel,
    // where LevelFailed has set the scale to 0.
    if (leaving_ || gameState != GameState::GamePause) return;
    tw::Time::timeScale = 1.0f;
    SetActive(pausePannel, false);
    // The state before the pause is not kept, so a race paused in Starter also comes back as
    // GamePlay.
    gameState = GameState::GamePlay;
    if (SoundsManager::instance) SoundsManager::instance->PlayButtonClickSound();
}

// With fps true the far view is applied whatever the current mode; with false the two views
// alternate: mode 0 (far) goes to near and mode 1 (near) goes to far.
void GameManager::CameraButton(bool fps) {
    if (fps) {
        cameraMode = 1;
        ApplyFarView();
        return;
    }
    if (cameraMode == 1)
        ApplyFarView();
    else if (cameraMode == 0)
        ApplyNearView();
}

void GameManager::ApplyFarView() {
    if (tw::RaceCamera* camera = raceCamera.get()) {
        camera->height = 1.4f;
        camera->distance = 4.9f;
        camera->rotationDamping = 2.0f;
        camera->minimumFov = 50.0f;
        camera->mount = farViewMount;
        camera->Cut();
    }
    // The identity rotation (w comes first) takes out the downward pitch that ApplyNearView leaves
    // on the pivot.
    if (tw::GameObject* pivot = cameraTiltPivot.get()) pivot->transform.localRotation = glm::quat(1, 0, 0, 0);
    cameraMode = 0;
    // The sixteen objects work as odd and even halves: here Camera2 goes on and Camera1 off, and
    // ApplyNearView does the reverse, so the halves never show together.
    for (int i = 1; i <= 16; ++i)
        if (tw::GameObject* o = CameraObject(i)) o->SetActive(i % 2 == 0);
}

void GameManager::ApplyNearView() {
    if (tw::RaceCamera* camera = raceCamera.get()) {
        camera->height = 0.45f;
        camera->distance = 0.28f;
        camera->rotationDamping = 40.0f;
        camera->minimumFov = 70.0f;
        camera->mount = nearViewMount;
        camera->Cut();
    }
    // The pitch is about 16 degrees, set outright rather than added, so repeated calls do not
    // build up tilt.
    if (tw::GameObject* pivot = cameraTiltPivot.get())
        pivot->transform.localRotation = glm::angleAxis(kNearViewPitchRadians, glm::vec3(1, 0, 0));
    cameraMode = 1;
    for (int i = 1; i <= 16; ++i)
        if (tw::GameObject* o = CameraObject(i)) o->SetActive(i % 2 != 0);
}

void GameManager::OnLapCompleted(int lapCount) {
    UpdateLapsCoveredText(lapCount);
    if (LevelManager* level = levelManager.get()) level->EnableCollectableNextLap();
}

void GameManager::UpdateLapsCoveredText(int lapCount) {
    // lapCount starts from zero while the display counts from one: 0 with three laps reads "1/3".
    if (tw::Text* laps = lapsCountText.get())
        laps->text = std::to_string(lapCount + 1) + "/" + std::to_string(levelLaps);
}

void GameManager::UpdateCollectable() {
    if (LevelManager* level = levelManager.get()) level->EnableCollectableNextLap();
}

void GameManager::AddTimerAnim() {
    // The method is named by a string, so renaming it means changing this text as well.
    Invoke("DeactivateTimerAnim", 2.0f);
    SetActive(timeAddedText, true);
}

void GameManager::DeactivateTimerAnim() {
    SetActive(timeAddedText, false);
}

void GameManager::WrongTurnIndication(bool isEnabled) {
    SetActive(wrongTurn, isEnabled);
}

void GameManager::SetUIForPositions() {
    CarPositionManager* ranking = rankingManager.get();
    if (!ranking) return;
    ranking->SortPlayersData();  // once: nothing below moves a kart's place
    // EliminateLastPlayer lowers totalVehicles with the list: going from 6 karts to 5, this loop
    // ends at row 4 and leaves the eliminated mark on row 5 alone.
    for (int i = 0; i < totalVehicles; ++i) {
        CarStats* stats = ranking->RankedAt(i);
        if (!stats) continue;
        const int pos = stats->carCurrentPos + 1;
        const bool player = stats->carName == CarStats::kPlayerName;
        if (player)
            if (tw::Text* text = positionText.get()) {
                // "place/karts", written only when it differs (it changes on an overtake, not a frame).
                char line[32];
                // An int takes at most 11 characters, so both numbers and the slash need 23 of the
                // 32. to_chars writes no terminator, hence the explicit length below.
                char* end = std::to_chars(line, line + 15, pos).ptr;
                *end++ = '/';
                end = std::to_chars(end, line + sizeof line, totalVehicles).ptr;
                const std::string_view now(line, static_cast<size_t>(end - line));
                if (text->text != now) text->text.assign(now);
            }
        // This check comes after the player's own text, so a player placed beyond the last row
        // still sees the place updated.
        if (i >= static_cast<int>(rankItemGameplay.size())) continue;
        if (RankItemGameplay* row = rankItemGameplay[i].get())
            row->SetItem(player ? playerListName : stats->carName, pos,
                         player ? glm::vec4(0, 1, 0, 1) : glm::vec4(1, 1, 1, 1), stats->FlagPlayer.get(),
                         stats->carHealth);
    }
}
