#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Widgets.h"
#include "frontend/MainmenuHandler.h"
#include "modes/PickUpHelper.h"
#include "race/GameManager.h"
#include "tracking/CarStats.h"
#include "tracking/CheckPointTriggered.h"
#include "tracking/CollisionDetection.h"
#include "tracking/PlayerCollisionDetection.h"
#include "vehicle/Dashboard.h"
#include "vehicle/PlayerVehicle.h"

namespace modes_test {

// A race scene reduced to its hub: a race controller with no level of its own (the tests fill in
// what they race on), the dashboard and the in-race notices. Everything process-wide is reset
// around each test.
class RaceHubWorld : public ::testing::Test {
  protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        tw::Engine::Reset();
        tw::Random::InitState(7);
        tw::Log::SetEchoToStderr(false);
    }

    // Builds the hub, then the test's own objects, and loads the scene. `extra` runs inside the
    // scene build, so its objects wake with the scene.
    tw::Scene& Build(const std::function<void(tw::Scene&)>& extra = {}) {
        tw::SceneManager::Register("GamePlay", [this, extra](tw::Scene& s) {
            tw::GameObject* canvas = s.CreateObject("Dashboard");
            auto* dash = canvas->AddComponent<tw::Dashboard>();
            tw::GameObject* timer = s.CreateObject("Timer", canvas);
            timer->SetActive(false);
            dash->timerObject = timer->handle();
            dash->timerText = timer->AddComponent<tw::Text>()->HandleAs<tw::Text>();
            tw::GameObject* fuel = s.CreateObject("FuelIndicator", canvas);
            fuel->SetActive(false);
            dash->fuelIndicator = fuel->handle();

            tw::GameObject* hub = s.CreateObject("GameManager");
            auto* gm = hub->AddComponent<GameManager>();
            gm->dashboardCanvas = canvas->handle();
            tw::GameObject* wrong = s.CreateObject("WrongTurn");
            wrong->SetActive(false);
            gm->wrongTurn = wrong->handle();
            tw::GameObject* notice = s.CreateObject("TimeAdded");
            notice->SetActive(false);
            gm->timeAddedText = notice->handle();
            tw::GameObject* fail = s.CreateObject("FailPanel");
            fail->SetActive(false);
            gm->failePanel = fail->handle();
            if (extra) extra(s);
        });
        {
            tw::LogCapture quiet;  // the level-less controller complains about its missing level
            tw::SceneManager::LoadSceneNow("GamePlay");
        }
        return *tw::SceneManager::ActiveScene();
    }

    static GameManager& Hub() { return *GameManager::Live(); }
    static tw::Dashboard& Dash() {
        return *tw::SceneManager::ActiveScene()->Find("Dashboard")->GetComponent<tw::Dashboard>();
    }
    static const std::string& TimerText() { return Dash().timerText->text; }

    static void Frame(float seconds = 1.0f / 60.0f) { tw::Engine::Frame(seconds); }
    static void Run(float seconds, float frame = 1.0f / 60.0f) {
        const int frames = static_cast<int>(std::lround(seconds / frame));
        for (int i = 0; i < frames; ++i) tw::Engine::Frame(frame);
    }
    static bool RunUntil(float seconds, const std::function<bool()>& done, float frame = 1.0f / 60.0f) {
        const int frames = static_cast<int>(std::lround(seconds / frame));
        for (int i = 0; i < frames; ++i) {
            tw::Engine::Frame(frame);
            if (done()) return true;
        }
        return false;
    }

    // A kart's root as the race needs it: counter and race record, named and tagged.
    static tw::GameObject* AddKartRoot(tw::Scene& s, const std::string& name, const std::string& tag,
                                       const std::string& carName) {
        tw::GameObject* kart = s.CreateObject(name);
        kart->tag = tag;
        auto* counter = kart->AddComponent<CheckPointTriggered>();
        counter->thisKart = kart->handle();
        kart->AddComponent<CarStats>()->carName = carName;
        return kart;
    }
};

}  // namespace modes_test
