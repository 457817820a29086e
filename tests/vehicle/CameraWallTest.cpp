// The chase camera over whole races: nothing solid ever stands between it and the kart.
#include "engine/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "race/LevelManager.h"
#include "tests/race/RaceTestSupport.h"
#include "tests/vehicle/KeyboardDriver.h"
#include "tests/vehicle/VehicleTestWorld.h"
#include "tracking/CarStats.h"
#include "vehicle/CarController.h"
#include "vehicle/RaceCamera.h"
#include "vehicle/WaypointRoute.h"

namespace {

// Any fixed, solid fixture crossed on the way.
class WallOnTheWay : public b2RayCastCallback {
  public:
    bool hit = false;
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float) override {
        if (f->IsSensor() || f->GetBody()->GetType() != b2_staticBody) return -1.0f;
        hit = true;
        return 0.0f;
    }
};

// Whether the camera stands in or behind a wall or tyre stack, seen from the kart.
bool Blocked(tw::Scene& scene, const glm::vec3& kart, const glm::vec3& eye) {
    if (glm::length(glm::vec2(eye.x - kart.x, eye.z - kart.z)) < 1e-3f) return false;
    WallOnTheWay ray;
    scene.physics().world().RayCast(&ray, tw::PhysicsWorld::ToB2(kart), tw::PhysicsWorld::ToB2(eye));
    return ray.hit;
}

class CameraWalls : public ::testing::Test {
  protected:
    void SetUp() override { ResetRaceProcess(); }
    void TearDown() override { tw::Engine::Reset(); }
};

TEST_F(CameraWalls, TheChaseCameraNeverEndsBehindAWallOverARaceOnAnyTrack) {
    for (int level : {1, 3, 6, 9, 12, 15, 18}) {
        ResetRaceProcess();
        RaceContent::Shared()->gameData->levelSelectionData.at(static_cast<size_t>(level - 1)).totalLaps = 1;
        GameManager& gm = LoadRace(level);
        tw::HeadlessRunner runner;
        runner.StepFrame();
        tw::CarController* car = gm.GetCurrentKart();
        // Driven with keys, which brushes the walls and tyre stacks more than the computer does.
        tw::testing::KeyboardDriver driver(RaceContent::Shared()->track(gm.level()->country)->centerLine);
        tw::RaceCamera* camera = gm.raceCamera.get();
        tw::Scene& scene = *tw::SceneManager::ActiveScene();
        const auto* stats = car->GetComponent<CarStats>();
        int blocked = 0, frames = 0;
        // The race starts with the kart backed up to the track's first tyre stack, facing the road.
        runner.StepUntil([&] { return car->canControl; }, 60 * 8);
        const TrackBarrier& stack = RaceContent::Shared()->track(gm.level()->country)->barriers.at(0);
        const glm::vec3 tyres(stack.position.x, 0.0f, stack.position.y);
        tw::WaypointRoute& route = *gm.levelManager->waypointsAIContainer;
        const glm::vec3 road = route.PointAtDistance(route.DistanceAlong(tyres));
        const glm::vec3 out = glm::normalize(glm::vec3(road.x - tyres.x, 0.0f, road.z - tyres.z));
        car->transform().SetPosition(tyres + out * 2.2f);
        car->transform().SetYawDegrees(glm::degrees(std::atan2(out.x, out.z)));
        car->rigidbody()->SetVelocity(glm::vec3(0.0f));
        while (!stats->statusRaceCompleted && frames < 60 * 60 * 3) {
            if (car->canControl) driver.Frame(*car);
            runner.StepFrame();
            ++frames;
            if (camera->viewMode != tw::RaceCamera::ViewMode::Chase) continue;
            if (Blocked(scene, car->transform().position(), camera->transform().position())) ++blocked;
        }
        tw::Input::ReleaseAll();
        EXPECT_TRUE(stats->statusRaceCompleted) << "level " << level;
        EXPECT_EQ(blocked, 0) << "level " << level << ": frames with a wall between camera and kart";
    }
}

// Backed up to a wall, the camera comes in in front of it at once and goes back out when the kart
// drives away.
// A kart just inside a wall that runs across behind it (z = -2), and a race camera following it.
class CameraPull : public tw::testing::VehicleWorld {
  protected:
    tw::Scene& BuildKartBeforeAWall() {
        return Build([&](tw::Scene& s) {
            AddWall(s, {{-20, -2}, {-20, 200}, {20, 200}, {20, -2}}, tw::WallCollider::Side::KeepInside);
            car = AddKart(s, {0, 0, 0.5f}, 0.0f);
            tw::GameObject* rig = s.CreateObject("Camera");
            rig->AddComponent<tw::Camera>();
            camera = rig->AddComponent<tw::RaceCamera>();
            camera->SetTarget(&car->gameObject());
        });
    }
    tw::CarController* car = nullptr;
    tw::RaceCamera* camera = nullptr;
};

TEST_F(CameraPull, PullsInFrontOfAWallAndEasesBackOut) {
    BuildKartBeforeAWall();
    Run(0.1f);
    const float behind = car->transform().position().z - camera->transform().position().z;
    EXPECT_LT(behind, 2.5f - camera->wallClearance + 0.05f) << "in front of the wall at z = -2";
    EXPECT_GT(behind, 0.2f);
    car->throttleInput = 1.0f;
    Run(0.5f);
    const float leaving = car->transform().position().z - camera->transform().position().z;
    EXPECT_LT(leaving, camera->distance - 0.5f) << "it eases out, not jumps";
    Run(4.0f);
    EXPECT_NEAR(car->transform().position().z - camera->transform().position().z, camera->distance, 0.6f);
}

// The cinematic view circling a kart that stopped by a wall comes in front of the wall while it
// is on the wall's side, and goes back out to its radius on the open side.
TEST_F(CameraPull, TheCinematicCircleStaysOnTheKartsSideOfAWall) {
    tw::Scene& scene = BuildKartBeforeAWall();
    Run(0.1f);
    camera->SetViewMode(tw::RaceCamera::ViewMode::Cinematic);
    int blocked = 0;
    float farthest = 0.0f;
    // Once round.
    const int frames = static_cast<int>(360.0f / camera->cinematicDegreesPerSecond * 60.0f);
    for (int i = 0; i < frames; ++i) {
        Run(1.0f / 60.0f);
        const glm::vec3 kart = car->transform().position(), eye = camera->transform().position();
        if (Blocked(scene, kart, eye)) ++blocked;
        farthest = std::max(farthest, glm::length(glm::vec2(eye.x - kart.x, eye.z - kart.z)));
    }
    EXPECT_EQ(blocked, 0) << "frames with the wall between the camera and the kart";
    EXPECT_NEAR(farthest, camera->cinematicRadius, 0.05f) << "on the open side it keeps its radius";
}

}  // namespace
