// A small menu-like scene for the garage and profile tests: a canvas with a panel, the garage or
// profile built on it from the real karts (or a fixture list), the ad controller as the splash
// leaves it, and a clean process around each test.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/GoogleAdMobController.h"
#include "analytics/AnalyticsEvents.h"
#include "engine/HeadlessRunner.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ui/Widgets.h"
#include "frontend/GarageController.h"
#include "race/ContentLoader.h"
#include "race/PlayerData.h"
#include "scenes/GameReset.h"
#include "scenes/GarageScreen.h"

namespace garage_test {

inline std::vector<KartProperties> ShippedKarts() {
    return ContentLoader::LoadKarts(TW_SOURCE_DIR "/content");
}

// Karts 0..n-1 priced 0, 1000, 2000, 2500, 4000, ... so kart 3 costs 2,500 coins.
inline std::vector<KartProperties> PricedKarts(int n = 8) {
    std::vector<KartProperties> karts = ShippedKarts();
    karts.resize(static_cast<size_t>(n), karts.front());
    const int prices[] = {0, 1000, 2000, 2500, 4000, 6000, 9000, 13000};
    for (int i = 0; i < n; ++i) {
        karts[static_cast<size_t>(i)].price = i < 8 ? prices[i] : 1000 * i;
        karts[static_cast<size_t>(i)].kartName = "Kart " + std::to_string(i);
    }
    return karts;
}

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGameProcess();
        tw::Random::InitState(11);
        tw::Log::SetEchoToStderr(false);
    }
    void TearDown() override {
        ResetGameProcess();
        tw::Log::SetEchoToStderr(true);
    }

    // Builds a scene with a canvas, a full-screen "Panel" and the ad controller, lets `build` add
    // to it, and loads it.
    tw::Scene& Load(
        const std::function<void(tw::Scene&, tw::GameObject& panel, tw::GameObject& host)>& build) {
        tw::SceneManager::Register("TestMenu", [build](tw::Scene& scene) {
            scene.CreateObject("AdController")->AddComponent<GoogleAdMobController>();
            tw::GameObject* canvas = scene.CreateObject("Canvas");
            canvas->AddComponent<tw::Canvas>();
            tw::GameObject* panel = scene.CreateObject("Panel", canvas);
            panel->AddComponent<tw::Image>()->Stretch();
            tw::GameObject* host = scene.CreateObject("Menu");
            build(scene, *panel, *host);
        });
        runner.Load("TestMenu");
        return *tw::SceneManager::ActiveScene();
    }

    tw::HeadlessRunner runner;
};

class GarageTest : public SceneTest {
  protected:
    GarageController& Open(const std::vector<KartProperties>& karts) {
        tw::Scene& scene = Load([&](tw::Scene& s, tw::GameObject& panel, tw::GameObject& host) {
            screen = GarageScreenBuilder::Build(s, panel, host, karts);
        });
        (void)scene;
        runner.StepFrame();
        screen.garage->GarageSelectionHandler();
        runner.StepFrame();
        return *screen.garage;
    }
    bool Shown(const tw::Handle<tw::GameObject>& o) const { return o && o->activeSelf(); }
    bool OwnedControls() const {
        const GarageController& g = *screen.garage;
        return Shown(g.selectButton) && !Shown(g.buyButton) && !Shown(g.lockButtonKartSelection) &&
               !Shown(g.unlockKartVideoADButton);
    }
    bool LockedControls() const {
        const GarageController& g = *screen.garage;
        return !Shown(g.selectButton) && Shown(g.buyButton) && Shown(g.lockButtonKartSelection) &&
               Shown(g.unlockKartVideoADButton);
    }
    int ActiveKart() const {
        int active = -1;
        for (size_t i = 0; i < screen.garage->allVehicles.size(); ++i)
            if (Shown(screen.garage->allVehicles[i])) {
                if (active != -1) return -2;  // more than one on show
                active = static_cast<int>(i);
            }
        return active;
    }

    GarageScreen screen;
};

}  // namespace garage_test
