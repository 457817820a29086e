/*
 * Drives the game by looking at the screen after each frame and pressing the first wanted button
 * that MenuFocus reports as pressable. It keeps no record of which menu is open: the wanted names
 * follow from the scene and the player's progress. A finished race is stored before any button can
 * leave its result panel, and pauses run on unscaled time, so a stopped game clock does not hold
 * them up.
 */
#include "app/MenuAutopilot.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "frontend/MainmenuHandler.h"
#include "frontend/MenuFocus.h"
#include "race/PlayerData.h"
#include "race/RaceReport.h"

namespace {
tw::Button* Find(const std::vector<tw::Button*>& buttons, const std::string& name) {
    for (tw::Button* b : buttons)
        if (b->gameObject().name == name) return b;
    return nullptr;
}
}  // namespace

void MenuAutopilot::AfterFrame() {
    tw::Scene* scene = tw::SceneManager::ActiveScene();
    if (!scene || done()) return;
    const bool race = tw::SceneManager::ActiveSceneName() == "GamePlay";
    // The load count marks a race as recorded, so a result panel shown for many frames gives one
    // report, while a reloaded race gives a new one.
    if (race && RaceReport::RaceOver() && recordedLoad_ != tw::SceneManager::LoadCount()) {
        recordedLoad_ = tw::SceneManager::LoadCount();
        reports_.push_back(RaceReport::Build().dump());
        tw::Log::Info("Autoplay: race " + std::to_string(reports_.size()) + " of " + std::to_string(races_) +
                      " over");
        nextPress_ = tw::Time::unscaledTime + kPause;
        if (done()) return;
    }
    if (tw::Time::unscaledTime < nextPress_) return;
    const std::vector<tw::Button*> buttons = MenuFocus::Pressable(*scene);
    std::vector<std::string> wanted;
    if (race) {
        // While the race runs there is nothing to press except an ad's close button.
        if (!RaceReport::RaceOver() && !Find(buttons, "AdCloseButton")) return;
        wanted = {"NextButton", "NextButtonMul", "HomeButton"};
    } else {
        MainmenuHandler* menu = MainmenuHandler::instance.get();
        if (menu && menu->launching()) return;
        const int listed = menu ? static_cast<int>(menu->levelItems().size()) : 1;
        // With 3 of 5 levels completed this picks Level4; with all 5 completed, 6 is clamped to 5.
        // The inner max keeps the upper bound at 1 or more, as std::clamp requires.
        const int next = std::clamp(PlayerData::LevelsCompleted() + 1, 1, std::max(1, listed));
        // Runs from the last menu step back to the first, so the furthest step on offer wins.
        wanted = {"Level" + std::to_string(next), "RaceModeButton", "GarageNextButton", "PlayButton"};
    }
    // A full-screen ad is closed first, as a player would once its countdown allows.
    wanted.insert(wanted.begin(), "AdCloseButton");
    for (const std::string& name : wanted)
        if (tw::Button* b = Find(buttons, name)) {
            tw::Log::Info("Autoplay: presses " + name);
            b->Click();
            nextPress_ = tw::Time::unscaledTime + kPause;
            return;
        }
}
