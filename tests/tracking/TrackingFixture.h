// A bare race scene for the tracking tests: a race controller without a level, checkpoint
// volumes along +z and karts built by hand.
#pragma once
#include <string>
#include <vector>

#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Widgets.h"
#include "tests/race/RaceTestSupport.h"
#include "tracking/CarPositionManager.h"
#include "tracking/CarStats.h"
#include "tracking/CheckPointChecker.h"
#include "tracking/CheckPointTriggered.h"
#include "vehicle/CarController.h"

// Plain pointers to one kart's object and components. The struct owns none of them, and they must
// not be used after TearDown resets the engine.
struct FixtureKart {
    tw::GameObject* root = nullptr;
    CheckPointTriggered* counter = nullptr;
    CarStats* stats = nullptr;
    tw::CarController* car = nullptr;
    tw::BoxCollider* collider = nullptr;
};

class TrackingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRaceProcess();
        // The scene holds just the controller; tests add the rest after loading, through scene and
        // gm.
        tw::SceneManager::Register("Fixture", [](tw::Scene& scene) {
            scene.CreateObject("GameManager")->AddComponent<GameManager>();
        });
        {
            tw::LogCapture quiet;  // a controller without a level says so
            tw::SceneManager::LoadSceneNow("Fixture");
        }
        // Both pointers are fetched after the load, which is what creates the objects behind them.
        scene = tw::SceneManager::ActiveScene();
        gm = GameManager::Live();
        gm->levelLaps = 3;
        // Finishers are numbered by raising this count, so starting from -1 gives the first one
        // place 0.
        gm->vehicleCompletedRace = -1;
        auto* canvas = scene->CreateObject("Canvas");
        canvas->AddComponent<tw::Canvas>();
        laps = scene->CreateObject("Laps", canvas)->AddComponent<tw::Text>();
        // Linked so that tests can read the lap label through laps.
        gm->lapsCountText = laps->HandleAs<tw::Text>();
    }
    void TearDown() override { tw::Engine::Reset(); }

    // Checkpoint k (from 1) sits at z = 20 k; the last one is the lap line.
    std::vector<CheckPointChecker*> AddCheckpoints(int count) {
        std::vector<CheckPointChecker*> out;
        // Emptied first, so that the list holds this call's checkpoints alone.
        gm->positionCheckPoints.clear();
        for (int k = 1; k <= count; ++k) {
            // The volume and the number are filled in while this batch is open, one batch per
            // checkpoint.
            tw::WakeBatch batch(*scene);
            tw::GameObject* o = scene->CreateObject("CheckPoint" + std::to_string(k));
            o->transform.localPosition = glm::vec3(0.0f, 0.0f, 20.0f * k);
            auto* volume = o->AddComponent<tw::BoxCollider>();
            volume->isTrigger = true;
            // 12 wide, 2 high and 2 deep: checkpoint 1 reaches from z = 19 to 21.
            volume->size = glm::vec3(12.0f, 2.0f, 2.0f);
            auto* checker = o->AddComponent<CheckPointChecker>();
            checker->checkPointNumber = k;
            gm->positionCheckPoints.push_back(o->handle());
            out.push_back(checker);
        }
        return out;
    }

    FixtureKart AddKart(const std::string& name, bool player, glm::vec3 position = glm::vec3(0.0f)) {
        tw::WakeBatch batch(*scene);
        FixtureKart k;
        k.root = scene->CreateObject(name);
        // The tag and the name below both follow from player, so they agree on whose kart it is.
        k.root->tag = player ? "Player" : "Cars";
        k.root->transform.localPosition = position;
        k.root->AddComponent<tw::Rigidbody>()->mass = 180.0f;
        k.collider = k.root->AddComponent<tw::BoxCollider>();
        k.collider->size = glm::vec3(1.3f, 0.8f, 2.0f);
        k.car = k.root->AddComponent<tw::CarController>();
        k.counter = k.root->AddComponent<CheckPointTriggered>();
        // Set by hand, as there is no prefab here to carry the link.
        k.counter->thisKart = k.root->handle();
        k.stats = k.root->AddComponent<CarStats>();
        // The player's kart gets the fixed player name whatever name is passed; name is then just
        // the object's name.
        k.stats->carName = player ? CarStats::kPlayerName : name;
        k.stats->randomNames = {name};  // the start-up draw keeps the name the test gave
        // Appended in creation order, which is the list order before any sort.
        gm->allCars->push_back(k.counter->HandleAs<CheckPointTriggered>());
        return k;
    }

    // Call this after AddCheckpoints, since it passes on the checkpoint list as it is then.
    CarPositionManager* AddRanking() {
        auto* ranking = scene->CreateObject("Ranking")->AddComponent<CarPositionManager>();
        ranking->SetPositioningManagerData(gm->allCars, gm->positionCheckPoints);
        gm->rankingManager = ranking->HandleAs<CarPositionManager>();
        return ranking;
    }

    tw::Scene* scene = nullptr;
    GameManager* gm = nullptr;
    tw::Text* laps = nullptr;
};
