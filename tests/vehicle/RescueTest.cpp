// Putting a kart that cannot go on back on the road: in the race scene for the player's kart, and
// in a small world for a computer kart whose own recovery gets nowhere.
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "race/LevelManager.h"
#include "tests/race/RaceTestSupport.h"
#include "tests/vehicle/VehicleTestWorld.h"
#include "tracking/CarStats.h"
#include "tracking/CheckPointTriggered.h"
#include "vehicle/AIDriver.h"
#include "vehicle/CarController.h"
#include "vehicle/KartRescue.h"
#include "vehicle/WaypointRoute.h"

namespace {

// The remainder folds the difference into -180 to 180 before the sign is dropped, so headings
// either side of north compare correctly: 350 and 10 give 20, not 340. Neither angle has to be
// wrapped first.
float AngleBetween(float a, float b) {
    return std::abs(std::remainder(a - b, 360.0f));
}

// Keys are fed straight into the input state, and the "key" case below presses R without letting
// it go, so TearDown releases them all before the engine is reset.
class RaceRescue : public ::testing::Test {
  public:
    void SetUp() override { ResetRaceProcess(); }
    void TearDown() override {
        tw::Input::ReleaseAll();
        tw::Engine::Reset();
    }

    // Level 1 past the start, the player's kart driving.
    GameManager& Race() {
        GameManager& gm = LoadRace(1);
        // KeyboardDriverTest takes 7 seconds off the total time to count from the green light; 7.2
        // lands just after that.
        runner.StepSeconds(7.2);
        return gm;
    }
    tw::CarController& Player(GameManager& gm) { return *gm.GetCurrentKart(); }
    // Puts the kart at a point with a heading, at rest.
    static void Place(tw::CarController& car, glm::vec3 at, float yaw) {
        car.transform().SetPosition(at);
        car.transform().SetYawDegrees(yaw);
        // A leftover speed would carry the kart off the spot. The body pulls the pose last, once
        // position and heading are both final.
        car.rigidbody()->SetVelocity(glm::vec3(0.0f));
        car.rigidbody()->PullTransform();
    }
    // The kart stands on the road, on the checkpoint it passed last, pointing along the route.
    static void ExpectOnCheckpoint(GameManager& gm, tw::CarController& car, int checkpoint) {
        // Checkpoints count from 1 and the list from 0, so checkpoint 3 is element 2. Passing 0
        // would wrap to a huge index.
        const tw::GameObject& cp = *gm.positionCheckPoints[static_cast<size_t>(checkpoint - 1)];
        const glm::vec3 at = car.transform().position();
        // Measured on the ground plane only; a difference in height does not count.
        EXPECT_LT(glm::length(glm::vec2(at.x - cp.transform.position().x, at.z - cp.transform.position().z)),
                  6.5f);
        tw::WaypointRoute& route = *gm.levelManager->waypointsAIContainer;
        // The route's direction is taken where the kart stands, not at the checkpoint. With yaw 0
        // facing +z and growing towards +x, the heading is atan2(x, z): a direction of (1, 0, 0)
        // gives 90 degrees.
        const glm::vec3 dir = route.DirectionAtDistance(route.DistanceAlong(at));
        EXPECT_LT(AngleBetween(car.transform().yawDegrees(), glm::degrees(std::atan2(dir.x, dir.z))), 20.0f);
        EXPECT_LT(car.speed(), 5.0f);
    }
    tw::HeadlessRunner runner;
};

TEST_F(RaceRescue, AKartWedgedIntoATyreStackWithTheGasHeldIsPutBackWithinThreeSeconds) {
    GameManager& gm = Race();
    tw::CarController& car = Player(gm);
    auto& counter = *car.GetComponent<CheckPointTriggered>();
    const auto& stats = *car.GetComponent<CarStats>();
    tw::GameObject* stack = tw::SceneManager::ActiveScene()->Find("Tires_01");
    ASSERT_NE(stack, nullptr);
    // Nose first into the stack, from the road side.
    const glm::vec3 tyres = stack->transform.position();
    tw::WaypointRoute& route = *gm.levelManager->waypointsAIContainer;
    // The route point nearest the stack tells which side the road is on, so the flattened vector
    // from it to the tyres points away from the road and into the stack.
    const glm::vec3 road = route.PointAtDistance(route.DistanceAlong(tyres));
    const glm::vec3 in = glm::normalize(glm::vec3(tyres.x - road.x, 0.0f, tyres.z - road.z));
    Place(car, tyres - in * 2.6f, glm::degrees(std::atan2(in.x, in.z)));
    // Set by hand so the expected place does not depend on what the kart passed on the way. The
    // same value is checked at the end, as being put back must not count as passing a checkpoint.
    counter.triggeredCheckPoint = 3;
    // Copied, because stats is a reference and would show the new count after the rescue.
    const int laps = stats.lapsCovered;

    tw::Input::FeedKey(tw::KeyCode::Up, true);
    auto* rescue = car.GetComponent<tw::KartRescue>();
    const double from = tw::Time::timeSinceLevelLoad;
    runner.StepSeconds(1.0);
    // The kart started 2.6 from the stack's centre on the ground, so staying within 3.5 after a
    // second of gas shows it has not worked itself free.
    EXPECT_LT(glm::length(car.transform().position() - tyres), 3.5f) << "the kart is held by the stack";
    // One second has already gone, so this wait alone could end later than three seconds in; the
    // clock check after it holds the real limit.
    ASSERT_TRUE(runner.StepUntil([&] { return rescue->rescues() == 1; }, 60 * 3));
    EXPECT_LE(tw::Time::timeSinceLevelLoad - from, 3.0);
    // With the gas still down the kart would drive away from the checkpoint before its place and
    // speed are checked.
    tw::Input::FeedKey(tw::KeyCode::Up, false);
    runner.StepSeconds(0.4);
    EXPECT_FALSE(rescue->rescuing());
    ExpectOnCheckpoint(gm, car, 3);
    EXPECT_EQ(counter.triggeredCheckPoint, 3);
    EXPECT_EQ(stats.lapsCovered, laps);
}

// The player asks with the key, the on-screen button, or is off the road altogether.
struct AskCase {
    // Used both as the failure message and, with its spaces replaced, as the test's name.
    const char* what;
    std::function<void(GameManager&, tw::CarController&)> ask;
};
// The fixture already brings ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RescueAsked : public RaceRescue, public ::testing::WithParamInterface<AskCase> {};

TEST_P(RescueAsked, PutsTheKartOnItsLastCheckpointThroughAFade) {
    GameManager& gm = Race();
    tw::CarController& car = Player(gm);
    auto& counter = *car.GetComponent<CheckPointTriggered>();
    counter.triggeredCheckPoint = 5;
    tw::GameObject* fade = tw::SceneManager::ActiveScene()->Find("Canvas")->FindChild("RescueFade");
    ASSERT_NE(fade, nullptr);
    GetParam().ask(gm, car);
    bool faded = false;
    runner.StepUntil(
        [&] {
            // The condition doubles as a watcher while frames are stepped. The flag latches
            // because the fade clears again, and it is updated before the rescue count is returned
            // so the last frame is looked at too. The active check matters since a hidden image
            // can still hold an opaque colour.
            faded = faded || (fade->activeSelf() && fade->GetComponent<tw::Image>()->color.a > 0.9f);
            return car.GetComponent<tw::KartRescue>()->rescues() == 1;
        },
        60 * 3);
    EXPECT_TRUE(faded) << GetParam().what;
    runner.StepSeconds(0.5);
    EXPECT_FALSE(fade->activeSelf());
    ExpectOnCheckpoint(gm, car, 5);
    EXPECT_EQ(counter.triggeredCheckPoint, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RescueAsked,
    ::testing::Values(AskCase{"key", [](GameManager&,
                                        tw::CarController&) { tw::Input::FeedKey(tw::KeyCode::R, true); }},
                      AskCase{"button",
                              [](GameManager&, tw::CarController&) {
                                  auto* b = tw::SceneManager::ActiveScene()->Find("RescueButton");
                                  // The tap goes to the centre of the button's own rectangle, so
                                  // it follows the button if the layout changes. Press and release
                                  // are fed together, with no frame stepped between them.
                                  const glm::vec2 at = b->GetComponent<tw::Widget>()->ScreenRect().center();
                                  tw::Input::FeedTouch(3, tw::TouchPhase::Began, at);
                                  tw::Input::FeedTouch(3, tw::TouchPhase::Ended, at);
                              }},
                      AskCase{"off the road",
                              [](GameManager&, tw::CarController& car) {
                                  // No key or button here: being far from the road has to start
                                  // the rescue by itself.
                                  RaceRescue::Place(car, {500.0f, 0.0f, 500.0f}, 0.0f);
                              }}),
    [](const auto& info) {
        std::string n = info.param.what;
        // Test names may not hold spaces, so "off the road" becomes "off_the_road".
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

// A computer kart shut in a box: its own back-and-forth gets nowhere, so it is put back.
class ComputerRescue : public tw::testing::VehicleWorld {};

TEST_F(ComputerRescue, AComputerKartWhoseOwnRecoveryFailsIsPutBack) {
    tw::CarController* car = nullptr;
    tw::KartRescue* rescue = nullptr;
    Build([&](tw::Scene& s) {
        tw::GameObject* r = s.CreateObject("Route");
        auto* route = r->AddComponent<tw::WaypointRoute>();
        route->loop = true;
        // Oval gives ground points as (x, z), so the second value goes into z.
        for (glm::vec2 p : Oval(40.0f, 20.0f, 0.0f)) route->points.emplace_back(p.x, 0.0f, p.y);
        // The box reaches 3 each way from the origin, while the route's straights run at z = 20
        // and z = -20, so the driver cannot reach its route from inside.
        AddWall(s, {{-3, -3}, {-3, 3}, {3, 3}, {3, -3}}, tw::WallCollider::Side::KeepInside);
        car = AddKart(s, {0, 0, 0}, 0.0f);
        auto* ai = car->gameObject().AddComponent<tw::AIDriver>();
        ai->skill = 1.0f;
        ai->SetRoute(route);
        rescue = car->gameObject().AddComponent<tw::KartRescue>();
        // The pose lies on the route: Oval(40, 20) has a straight at z = 20 driven towards +x,
        // which is yaw 90. That lets the kart drive on afterwards without turning round.
        rescue->placeBack = [](tw::KartRescue::Pose* pose) {
            pose->position = {0.0f, 0.0f, 20.0f};
            pose->yawDegrees = 90.0f;
            return true;
        };
    });
    Run(4.0f);
    EXPECT_EQ(rescue->rescues(), 0) << "its own recovery has its turn first";
    // Without this, a driver that never tried to free itself would also pass the check for no
    // rescue.
    EXPECT_GT(car->gameObject().GetComponent<tw::AIDriver>()->recoveries(), 0);
    ASSERT_TRUE(RunUntil(6.0f, [&] { return rescue->rescues() == 1; }));
    Run(0.4f);
    EXPECT_NEAR(car->transform().position().z, 20.0f, 1.5f);
    Run(2.0f);
    EXPECT_GT(car->forwardSpeed(), 3.0f) << "it drives on along its route";
}

}  // namespace
