// Computer drivers meeting a stopped or slow kart on the road, in the race scene of the first
// level with the player's kart left idle: each case puts karts on the start straight ahead of one
// computer driver running at race speed, steps frames, and watches the physics for a touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "race/LevelManager.h"
#include "vehicle/AIDriver.h"
#include "vehicle/CarController.h"
#include "vehicle/WaypointRoute.h"

#include "tests/race/RaceTestSupport.h"

namespace {

// A kart put on the road, where the driver under test starts: metres along the route from it,
// metres right of the route, its heading against the route's (degrees, clockwise) and the speed
// it holds (m/s).
struct Placed {
    float ahead;
    float across;
    float yaw = 0.0f;
    float speed = 0.0f;
};

// Where the driver should be once it is level with the first kart in the way.
enum class Passes { EitherSide, OnItsLeft, OnItsRight, BetweenTheFirstTwo, NotAtAll };

struct Meeting {
    const char* name;
    std::vector<Placed> karts;
    Passes passes;
    float from = 20.0f;  // m along the route where the driver starts
};

void PrintTo(const Meeting& m, std::ostream* os) {
    *os << m.name;
}

// The first level's race scene with the player's kart left idle, and what the cases put on it.
class IdleRace : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRaceProcess();
        tw::Log::SetEchoToStderr(false);
        RaceOptions::idle = true;
    }
    void TearDown() override { tw::Engine::Reset(); }

    static glm::vec3 Across(const tw::WaypointRoute& route, float along) {
        const glm::vec3 dir = route.DirectionAtDistance(along);
        return {dir.z, 0.0f, -dir.x};
    }

    // Puts the kart at rest (or moving along the route) at that place on the route.
    static void Put(tw::GameObject& kart, const tw::WaypointRoute& route, float along, float across,
                    float yaw, float speed) {
        const glm::vec3 dir = route.DirectionAtDistance(along);
        kart.transform.SetPosition(route.PointAtDistance(along) + Across(route, along) * across);
        kart.transform.SetYawDegrees(glm::degrees(std::atan2(dir.x, dir.z)) + yaw);
        if (auto* body = kart.GetComponent<tw::Rigidbody>()) {
            body->SetVelocity(dir * speed);
            body->SetYawRate(0.0f);
        }
    }

    // Whether the kart's body is in touch with any of the others', as the physics found it.
    static bool Touching(const tw::GameObject& a, const std::vector<const tw::GameObject*>& others) {
        const tw::Rigidbody* body = a.GetComponent<tw::Rigidbody>();
        if (!body || !body->body()) return false;
        for (const b2ContactEdge* e = body->body()->GetContactList(); e; e = e->next) {
            if (!e->contact->IsTouching()) continue;
            for (const tw::GameObject* o : others)
                if (const tw::Rigidbody* ob = o->GetComponent<tw::Rigidbody>(); ob && ob->body() == e->other)
                    return true;
        }
        return false;
    }
};

class KartInTheWay : public IdleRace, public ::testing::WithParamInterface<Meeting> {};

TEST_P(KartInTheWay, TheDriverGoesRoundOnTheSideWithRoomOrStopsShort) {
    const Meeting& meeting = GetParam();
    GameManager& gm = LoadRace(1);
    tw::HeadlessRunner runner;
    ASSERT_TRUE(runner.StepUntil([&] { return gm.gameState == GameState::GamePlay; }, 60 * 20));
    const tw::WaypointRoute& route = *gm.levelManager->waypointsAIContainer.get();

    // The driver under test; the player's idle kart and then other computer karts, their drivers
    // switched off, stand in the way; the karts left over are taken off the road.
    tw::GameObject& driverKart = *gm.AIKarts[0].get();
    const tw::CarController& car = *driverKart.GetComponent<tw::CarController>();
    std::vector<tw::GameObject*> placed;
    for (size_t i = 0; i < meeting.karts.size(); ++i) {
        tw::GameObject* kart = i == 0 ? &gm.GetCurrentKart()->gameObject() : gm.AIKarts[i].get();
        ASSERT_NE(kart, nullptr);
        if (auto* d = kart->GetComponent<tw::AIDriver>()) d->SetEnabled(false);
        placed.push_back(kart);
    }
    const std::vector<const tw::GameObject*> inTheWay(placed.begin(), placed.end());
    for (size_t i = std::max<size_t>(1, meeting.karts.size()); i < gm.AIKarts.size(); ++i)
        gm.AIKarts[i]->SetActive(false);

    // At race speed.
    const float start = meeting.from;
    Put(driverKart, route, start, 0.0f, 0.0f, 22.0f);
    driverKart.GetComponent<tw::AIDriver>()->OnRescued();
    for (size_t i = 0; i < meeting.karts.size(); ++i) {
        const Placed& p = meeting.karts[i];
        Put(*placed[i], route, start + p.ahead, p.across, p.yaw, p.speed);
    }

    auto along = [&](const tw::GameObject& kart) { return route.DistanceAlong(kart.transform.position()); };
    auto across = [&](const tw::GameObject& kart) {
        const glm::vec3 p = kart.transform.position();
        const float d = route.DistanceAlong(p);
        return glm::dot(p - route.PointAtDistance(d), Across(route, d));
    };
    bool touched = false;
    float level = std::nanf("");   // across the route, level with the first kart in the way
    float passed = std::nanf("");  // along the route, once past them all
    float lastAcross = 0.0f;
    for (int f = 0; f < 60 * 8; ++f) {
        // The slow karts hold their speed, straight on.
        for (size_t i = 0; i < meeting.karts.size(); ++i)
            if (meeting.karts[i].speed > 0.0f)
                if (auto* slow = placed[i]->GetComponent<tw::CarController>())
                    slow->throttleInput = slow->forwardSpeed() < meeting.karts[i].speed ? 0.6f : 0.0f;
        runner.StepFrame();
        touched = touched || Touching(driverKart, inTheWay);
        const float at = along(driverKart);
        if (std::isnan(level) && at >= along(*inTheWay[0])) level = across(driverKart);
        float last = 0.0f;
        for (const tw::GameObject* k : inTheWay) last = std::max(last, along(*k));
        if (std::isnan(passed) && at > last + 2.0f) passed = at;
        // Back on its line some way on.
        if (!std::isnan(passed) && at > passed + 60.0f) {
            lastAcross = across(driverKart);
            break;
        }
    }
    EXPECT_FALSE(touched) << "ran into a kart in the way";
    if (meeting.passes == Passes::NotAtAll) {
        EXPECT_TRUE(std::isnan(passed));
        EXPECT_LT(std::abs(car.forwardSpeed()), 0.1f) << "stopped";
        EXPECT_LT(along(driverKart), start + meeting.karts[0].ahead - 2.5f) << "short of the karts";
        return;
    }
    ASSERT_FALSE(std::isnan(passed)) << "never got past";
    const float first = meeting.karts[0].across;
    switch (meeting.passes) {
        case Passes::OnItsLeft:
            EXPECT_LT(level, first);
            break;
        case Passes::OnItsRight:
            EXPECT_GT(level, first);
            break;
        case Passes::BetweenTheFirstTwo:
            EXPECT_GT(level, std::min(first, meeting.karts[1].across));
            EXPECT_LT(level, std::max(first, meeting.karts[1].across));
            break;
        default:
            break;
    }
    EXPECT_LT(std::abs(lastAcross), 2.0f) << "back on its line";
}

// On the first level's start straight and in the bend after it: 14 m of road, walls 10 m either
// side of the middle.
const Meeting kMeetings[] = {
    {"StoppedOnTheLine", {{60.0f, 0.0f}}, Passes::EitherSide},
    {"StoppedLeftOfTheLine", {{60.0f, -1.5f}}, Passes::OnItsRight},
    {"StoppedRightOfTheLine", {{60.0f, 1.5f}}, Passes::OnItsLeft},
    {"StoppedAtTheRoadsEdge", {{60.0f, -6.0f, 20.0f}}, Passes::OnItsRight},
    {"StoppedAcrossTheRoad", {{60.0f, 0.5f, 90.0f}}, Passes::OnItsLeft},
    {"SlowOnTheLine", {{40.0f, 0.3f, 0.0f, 8.0f}}, Passes::EitherSide},
    {"TwoSideBySideLeavingAGap", {{60.0f, -2.6f}, {60.0f, 2.6f}}, Passes::BetweenTheFirstTwo},
    {"TwoSideBySideOnTheRight", {{60.0f, 3.6f}, {60.0f, 0.8f}}, Passes::OnItsLeft},
    {"TwoOneAfterTheOther", {{50.0f, -1.0f}, {70.0f, 2.5f}}, Passes::EitherSide},
    {"StoppedInTheBend", {{60.0f, 0.0f, 30.0f}}, Passes::EitherSide, 120.0f},
    {"FiveAcrossTheRoad",
     {{60.0f, -7.5f, 90.0f},
      {60.0f, -3.75f, 90.0f},
      {60.0f, 0.0f, 90.0f},
      {60.0f, 3.75f, 90.0f},
      {60.0f, 7.5f, 90.0f}},
     Passes::NotAtAll},
};
INSTANTIATE_TEST_SUITE_P(Cases, KartInTheWay, ::testing::ValuesIn(kMeetings),
                         [](const auto& info) { return std::string(info.param.name); });

// The player sits still at the front of the grid: the whole field gets away round it, on every
// racing track.
TEST_F(IdleRace, TheFieldLeavesThePlayerOnTheGridUntouched) {
    for (int level : {1, 3, 6, 9, 12, 15, 18}) {
        ResetRaceProcess();
        RaceOptions::idle = true;
        GameManager& gm = LoadRace(level);
        tw::HeadlessRunner runner;
        ASSERT_TRUE(runner.StepUntil([&] { return gm.gameState == GameState::GamePlay; }, 60 * 20));
        const tw::GameObject& player = gm.GetCurrentKart()->gameObject();
        const glm::vec3 grid = player.transform.position();
        std::vector<const tw::GameObject*> field;
        for (auto& h : gm.AIKarts) field.push_back(h.get());
        int touches = 0;
        for (int f = 0; f < 60 * 8; ++f) {
            runner.StepFrame();
            for (const tw::GameObject* kart : field) touches += Touching(*kart, {&player});
        }
        EXPECT_EQ(touches, 0) << "level " << level;
        EXPECT_LT(glm::distance(player.transform.position(), grid), 0.05f) << "level " << level << ": pushed";
        for (const tw::GameObject* kart : field)
            EXPECT_GT(glm::distance(kart->transform.position(), grid), 40.0f)
                << "level " << level << ": " << kart->name << " still near the grid";
    }
}

}  // namespace
