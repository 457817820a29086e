#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "vehicle/CarController.h"
#include "vehicle/PlayerVehicle.h"
#include "vehicle/TouchControlButton.h"
#include "vehicle/VehicleInput.h"

namespace tw::testing {

// A fresh engine per test and a one-scene world built by the test's own builder.
class VehicleWorld : public ::testing::Test {
  protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        Engine::Reset();
        Random::InitState(20240601);
    }

    Scene& Build(const std::function<void(Scene&)>& builder) {
        SceneManager::Register("VehicleWorld", builder);
        SceneManager::LoadSceneNow("VehicleWorld");
        return *SceneManager::ActiveScene();
    }

    static void Run(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds * 60.0f));
        for (int i = 0; i < frames; ++i) Engine::Frame(1.0f / 60.0f);
    }
    // Runs until the condition holds or the time runs out; true if it held.
    static bool RunUntil(float seconds, const std::function<bool()>& done) {
        const int frames = static_cast<int>(std::lround(seconds * 60.0f));
        for (int i = 0; i < frames; ++i) {
            Engine::Frame(1.0f / 60.0f);
            if (done()) return true;
        }
        return false;
    }

    // A kart as the race scene makes one: body, solid box and controller, released and drivable.
    static CarController* AddKart(Scene& scene, glm::vec3 position, float yawDegrees,
                                  const std::string& name = "Kart") {
        GameObject* kart = scene.CreateObject(name);
        kart->transform.SetPosition(position);
        kart->transform.SetYawDegrees(yawDegrees);
        kart->AddComponent<Rigidbody>();
        auto* box = kart->AddComponent<BoxCollider>();
        box->size = glm::vec3(1.4f, 1.0f, 2.2f);
        auto* car = kart->AddComponent<CarController>();
        car->canControl = true;
        return car;
    }

    // A closed wall along the points; KeepInside holds karts within, KeepOutside out of it.
    static void AddWall(Scene& scene, const std::vector<glm::vec2>& points, WallCollider::Side side) {
        GameObject* o = scene.CreateObject("Wall");
        auto* wall = o->AddComponent<WallCollider>();
        wall->points = points;
        wall->loop = true;
        wall->side = side;
    }

    // A stadium-shaped loop (two straights, two half circles) around the origin, driven clockwise
    // seen from above (+z straight going towards +x), offset outwards by `offset`.
    static std::vector<glm::vec2> Oval(float halfStraight, float radius, float offset, int arcSteps = 16) {
        std::vector<glm::vec2> out;
        const float r = radius + offset;
        const float pi = 3.14159265f;
        // Right end: centre (halfStraight, 0), from the top (z = +r) round to the bottom (z = -r).
        for (int i = 0; i <= arcSteps; ++i) {
            const float a = pi * 0.5f - pi * static_cast<float>(i) / arcSteps;
            out.emplace_back(halfStraight + r * std::cos(a), r * std::sin(a));
        }
        // Left end: centre (-halfStraight, 0), from the bottom round to the top.
        for (int i = 0; i <= arcSteps; ++i) {
            const float a = -pi * 0.5f - pi * static_cast<float>(i) / arcSteps;
            out.emplace_back(-halfStraight + r * std::cos(a), r * std::sin(a));
        }
        return out;
    }
};

}  // namespace tw::testing
