// Cost of the vehicle package per frame: six computer-driven karts on a walled oval (tyre model,
// corner planning, traffic checks and the physics step), and the route queries the drivers lean on.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "vehicle/AIDriver.h"
#include "vehicle/CarController.h"
#include "vehicle/WaypointRoute.h"

namespace {

using namespace tw;

// Builds the outline from two half circles of 17 points each, centred at x = 40 and x = -40; the
// straights are just the gaps between them, including the one from the last point back to the
// first. The offset changes the radius, so -6, 0 and 6 give nested ovals of radius 12, 18 and 24.
std::vector<glm::vec2> Oval(float offset) {
    std::vector<glm::vec2> out;
    const float r = 18.0f + offset;
    const float pi = 3.14159265f;
    for (int i = 0; i <= 16; ++i) {
        const float a = pi * 0.5f - pi * static_cast<float>(i) / 16.0f;
        out.emplace_back(40.0f + r * std::cos(a), r * std::sin(a));
    }
    for (int i = 0; i <= 16; ++i) {
        const float a = -pi * 0.5f - pi * static_cast<float>(i) / 16.0f;
        out.emplace_back(-40.0f + r * std::cos(a), r * std::sin(a));
    }
    return out;
}

// Points into the loaded scene: BuildOvalRace sets it on each load, so read it only after
// LoadOval.
WaypointRoute* g_route = nullptr;

void BuildOvalRace(Scene& s) {
    for (auto [offset, side] : {std::pair{-6.0f, WallCollider::Side::KeepOutside},
                                std::pair{6.0f, WallCollider::Side::KeepInside}}) {
        auto* wall = s.CreateObject("Wall")->AddComponent<WallCollider>();
        wall->points = Oval(offset);
        wall->side = side;
    }
    g_route = s.CreateObject("Route")->AddComponent<WaypointRoute>();
    for (glm::vec2 p : Oval(0.0f)) g_route->points.emplace_back(p.x, 0.0f, p.y);
    for (int i = 0; i < 6; ++i) {
        GameObject* kart = s.CreateObject("Kart");
        // The grid stands on the closing straight, where the route runs towards +x, with karts
        // alternating 2.5 either side of it: kart 0 at (-10, 15.5), kart 1 at (-14, 20.5).
        kart->transform.SetPosition(
            {-10.0f - 4.0f * static_cast<float>(i), 0.0f, 18.0f + (i % 2 ? 2.5f : -2.5f)});
        kart->transform.SetYawDegrees(90.0f);
        kart->AddComponent<Rigidbody>();
        kart->AddComponent<BoxCollider>()->size = {1.4f, 1.0f, 2.2f};
        kart->AddComponent<CarController>()->canControl = true;
        kart->AddComponent<AIDriver>()->SetRoute(g_route);
    }
}

void LoadOval() {
    Engine::Reset();
    // Seeding before the scene is built starts every run from the same random sequence.
    Random::InitState(11);
    SceneManager::Register("Oval", BuildOvalRace);
    SceneManager::LoadSceneNow("Oval");
    for (int i = 0; i < 600; ++i) Engine::Frame(1.0f / 60.0f);  // past the start, into traffic
}

void BM_SixKartRaceFrame(benchmark::State& state) {
    LoadOval();
    for (auto _ : state) Engine::Frame(1.0f / 60.0f);
    Engine::Reset();
}
BENCHMARK(BM_SixKartRaceFrame);

void BM_RouteQueries(benchmark::State& state) {
    LoadOval();
    float d = 0.0f;
    for (auto _ : state) {
        const glm::vec3 p = g_route->PointAtDistance(d);
        benchmark::DoNotOptimize(g_route->DistanceAlongNear(p + glm::vec3(1.0f, 0.0f, 0.5f), d, 20.0f));
        benchmark::DoNotOptimize(g_route->DirectionAtDistance(d + 7.0f));
        // Moves the next queries to a new place; a lap is about 273 long, so d passes it after
        // some 160 iterations and is not wrapped here.
        d += 1.7f;
    }
    Engine::Reset();
}
BENCHMARK(BM_RouteQueries);

}  // namespace

BENCHMARK_MAIN();
