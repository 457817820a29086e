/*
 * Drives karts by AIDriver through whole simulated runs, then checks the corner speeds it plans
 * with. The oval fixture builds two walls, a route along the centre line and a driver for each
 * kart, and steps the engine at 60 frames a second while laps are counted from the route distance.
 * Other tests use the bare vehicle world to chase a target and to see how skill is set. The last
 * one needs no driving: it compares the corner speed table with the search it stands for, bit by
 * bit.
 */
#include "vehicle/AIDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>

#include "engine/Random.h"
#include "vehicle/CarController.h"

#include "tests/vehicle/VehicleTestWorld.h"
#include "vehicle/WaypointRoute.h"

namespace tw::testing {
namespace {

// A 12 m wide stadium oval: straights of 80 m, bends of 18 m radius on the centre line.
class OvalTrack : public VehicleWorld {
  protected:
    // The straights run along x from -40 to 40, at z = 18 and z = -18. Karts go towards +x on the
    // first and towards -x on the second.
    static constexpr float kHalfStraight = 40.0f;
    static constexpr float kRadius = 18.0f;
    // Puts the walls 12 and 24 from the centre of each bend, and at |z| = 12 and 24 along the
    // straights.
    static constexpr float kHalfWidth = 6.0f;

    WaypointRoute* route = nullptr;
    // Filled in the order of the specs, so one index finds a kart, its driver and its spec.
    std::vector<CarController*> karts;
    std::vector<AIDriver*> drivers;

    struct KartSpec {
        // At yaw 0 a kart faces +z and at 90 it faces +x.
        glm::vec3 position;
        float yaw;
        float skill;
    };

    void BuildOval(const std::vector<KartSpec>& specs) {
        // Karts stay outside the inner wall and inside the outer one, which leaves the 12 m
        // between them to drive on.
        Build([&](Scene& s) {
            AddWall(s, Oval(kHalfStraight, kRadius, -kHalfWidth), WallCollider::Side::KeepOutside);
            AddWall(s, Oval(kHalfStraight, kRadius, kHalfWidth), WallCollider::Side::KeepInside);
            GameObject* r = s.CreateObject("Route");
            route = r->AddComponent<WaypointRoute>();
            for (glm::vec2 p : Oval(kHalfStraight, kRadius, 0.0f, 6))
                route->points.emplace_back(p.x, 0.0f, p.y);
            int i = 0;
            for (const KartSpec& k : specs) {
                CarController* car = AddKart(s, k.position, k.yaw, "Kart" + std::to_string(i++));
                auto* ai = car->gameObject().AddComponent<AIDriver>();
                ai->skill = k.skill;
                ai->SetRoute(route);
                karts.push_back(car);
                drivers.push_back(ai);
            }
        });
    }

    // Laps by watching each driver's route distance wrap round, for up to `seconds`.
    std::vector<int> RunLaps(float seconds, int lapsWanted, std::vector<float>* finishTimes = nullptr) {
        // Counts crossings of the route's start, so the first lap may be shorter than a full
        // round, depending on where the kart is placed. A kart that never gets to lapsWanted keeps
        // a finish time of -1.
        std::vector<int> laps(karts.size(), 0);
        std::vector<float> last(karts.size(), -1.0f);
        if (finishTimes) finishTimes->assign(karts.size(), -1.0f);
        const float length = route->Length();
        const int frames = static_cast<int>(seconds * 60.0f);
        for (int f = 0; f < frames; ++f) {
            Engine::Frame(1.0f / 60.0f);
            bool all = true;
            for (size_t i = 0; i < karts.size(); ++i) {
                const float d = route->DistanceAlong(karts[i]->transform().position());
                // Passing the start makes the distance fall by nearly the whole length, while
                // ordinary driving or a short slide back changes it only a little, hence the
                // half-length threshold. The first sample has nothing to compare with and is
                // skipped. The count goes up even when no times are wanted, because that test
                // comes last, and the equality stamps the time only on the lap asked for, not on
                // later ones.
                if (last[i] >= 0.0f && last[i] - d > length * 0.5f && ++laps[i] == lapsWanted && finishTimes)
                    (*finishTimes)[i] = static_cast<float>(f) / 60.0f;
                last[i] = d;
                all = all && laps[i] >= lapsWanted;
            }
            if (all) break;
        }
        return laps;
    }
};

TEST_F(OvalTrack, DriversOfEverySkillLapCleanlyAndTheBestIsFastest) {
    // The two start on opposite straights, each facing the way the route runs there, so neither
    // has to overtake at the start.
    BuildOval({{{-20.0f, 0.0f, kRadius}, 90.0f, 1.0f}, {{-20.0f, 0.0f, -kRadius}, -90.0f, 0.0f}});
    std::vector<float> times;
    const auto laps = RunLaps(150.0f, 3, &times);
    for (size_t i = 0; i < karts.size(); ++i) {
        EXPECT_GE(laps[i], 3) << "kart " << i;
        EXPECT_EQ(drivers[i]->recoveries(), 0) << "kart " << i << " got stuck";
    }
    EXPECT_LT(times[0], times[1]) << "skill 1 beats skill 0";
}

TEST_F(OvalTrack, KartsInTrafficStillCompleteTheirLaps) {
    // Six karts in two staggered columns, 4 m apart along x from -10 to -30, at z = 15.5 and 20.5.
    // The one with skill 1 starts at the very back and has the other five in front of it.
    std::vector<KartSpec> grid;
    for (int i = 0; i < 6; ++i)
        grid.push_back({{-10.0f - 4.0f * static_cast<float>(i), 0.0f, kRadius + (i % 2 ? 2.5f : -2.5f)},
                        90.0f,
                        i == 5 ? 1.0f : -1.0f});
    BuildOval(grid);
    std::vector<float> times;
    const auto laps = RunLaps(200.0f, 3, &times);
    for (size_t i = 0; i < karts.size(); ++i) EXPECT_GE(laps[i], 3) << "kart " << i;
}

TEST_F(OvalTrack, DriverPlacedFacingTheWallBacksOutAndRejoins) {
    // On the top straight, nose a metre off the outer wall.
    BuildOval({{{0.0f, 0.0f, kRadius + kHalfWidth - 2.2f}, 0.0f, 1.0f}});
    // The kart's centre is at z = 21.8 and the outer wall at 24, so it cannot simply steer away.
    // At least one recovery must be counted, and then the start must be crossed within 90 seconds.
    const auto laps = RunLaps(90.0f, 1);
    EXPECT_GE(drivers[0]->recoveries(), 1);
    EXPECT_GE(laps[0], 1);
}

// The driver plans its corner speeds once for its kart and the route: a kart given more grip
// mid-race, or a route given new bends, is planned for afresh.
TEST_F(OvalTrack, CornerSpeedsFollowARetunedKartAndAChangedRoute) {
    BuildOval({{{-20.0f, 0.0f, kRadius}, 90.0f, 1.0f}});
    CarController& kart = *karts[0];
    // The slowest the kart goes where `where` holds, over the next whole lap.
    auto slowestOverALap = [&](const std::function<bool(const glm::vec3&)>& where) {
        // The first pass only brings the kart to the start, so its minimum is thrown away and the
        // second covers a complete lap. A pass also ends after 2400 frames, or 40 seconds, so a
        // stuck kart cannot hang the test.
        for (int pass = 0; pass < 2; ++pass) {  // to the line, then the lap
            float slowest = 1e9f;
            float last = drivers[0]->routeDistance();
            for (int f = 0; f < 60 * 40; ++f) {
                Engine::Frame(1.0f / 60.0f);
                if (where(kart.transform().position())) slowest = std::min(slowest, kart.forwardSpeed());
                const float d = drivers[0]->routeDistance();
                // The length is read anew each time because the route gets more points later in
                // the test.
                if (d < last - route->Length() * 0.5f) break;
                last = d;
            }
            if (pass == 1) return slowest;
        }
        return 0.0f;
    };
    // Starts 2 m beyond the end of the straight, so that the approach is left out.
    auto inTheBend = [](const glm::vec3& p) { return p.x > kHalfStraight + 2.0f; };
    // Takes in the middle 50 m of the 80 m straight and leaves out the stretches next to the
    // bends.
    auto onTheBackStraight = [](const glm::vec3& p) { return p.z < 0.0f && std::abs(p.x) < 25.0f; };
    // Gets the kart up to speed, so the standing start does not count as its slowest moment.
    Run(8.0f);
    const float asBuilt = slowestOverALap(inTheBend);
    // Changed on the running kart without telling the driver, which has to notice by itself.
    kart.grip *= 2.0f;
    const float grippier = slowestOverALap(inTheBend);
    // Makes sure that the bend is what limits the speed. If the kart already took it near top
    // speed, more grip could not show.
    EXPECT_LT(asBuilt, kart.topSpeed() * 0.9f) << "the bend slows the kart as built";
    EXPECT_GT(grippier, asBuilt + 2.0f) << "more grip, more speed round the bend";

    // A weave down the back straight, inside the walls: the kart slows for it.
    const float straight = slowestOverALap(onTheBackStraight);
    // The back straight is driven from +x to -x, so this finds the first point past its middle.
    // The new points go in before it, listed by falling x to keep the route in driving order. They
    // swing 4 m to either side of z = -18, which leaves 2 m to the walls at -12 and -24. Both
    // speeds on this straight are measured with the raised grip, so the weave is the only
    // difference.
    const auto end = std::find_if(route->points.begin(), route->points.end(),
                                  [](const glm::vec3& p) { return p.z < 0.0f && p.x < 0.0f; });
    route->points.insert(
        end, {{30, 0, -14}, {20, 0, -22}, {10, 0, -14}, {0, 0, -22}, {-10, 0, -14}, {-20, 0, -22}});
    const float weaving = slowestOverALap(onTheBackStraight);
    EXPECT_LT(weaving, straight - 1.5f) << "slower through the weave";
    EXPECT_EQ(drivers[0]->recoveries(), 0);
}

// The same two seconds are run twice, so standing still in the first half is down to canControl
// and not to a lack of time.
TEST_F(OvalTrack, NothingMovesUntilControlIsGiven) {
    BuildOval({{{-20.0f, 0.0f, kRadius}, 90.0f, 1.0f}});
    karts[0]->canControl = false;
    Run(2.0f);
    EXPECT_LT(karts[0]->speed(), 0.01f);
    karts[0]->canControl = true;
    Run(2.0f);
    EXPECT_GT(karts[0]->speed(), 20.0f);
}

TEST_F(VehicleWorld, ChaseTargetReachesAStaticTarget) {
    CarController* car = nullptr;
    GameObject* target = nullptr;
    Build([&](Scene& s) {
        // The target is behind the kart and off to one side.
        target = s.CreateObject("Target");
        // About 39 m away and behind a kart that faces +z, so it has to turn round without any
        // route to follow.
        target->transform.SetPosition({25.0f, 0.0f, -30.0f});
        car = AddKart(s, {0, 0, 0}, 0.0f);
        car->gameObject().AddComponent<AIDriver>()->SetChaseTarget(target);
    });
    EXPECT_TRUE(RunUntil(30.0f, [&] {
        return glm::distance(car->transform().position(), target->transform.position()) < 2.5f;
    }));
}

TEST_F(VehicleWorld, SkillIsDrawnWhenTheDriverWakes) {
    AIDriver* a = nullptr;
    AIDriver* b = nullptr;
    Build([&](Scene& s) {
        a = AddKart(s, {0, 0, 0}, 0.0f)->gameObject().AddComponent<AIDriver>();
        b = AddKart(s, {5, 0, 0}, 0.0f)->gameObject().AddComponent<AIDriver>();
        // Set before the build callback ends. This value must be kept, while the untouched skill
        // of the other driver must end up between 0 and 1.
        b->skill = 0.7f;
    });
    EXPECT_GE(a->skill, 0.0f);
    EXPECT_LE(a->skill, 1.0f);
    EXPECT_FLOAT_EQ(b->skill, 0.7f);
}

// The corner speeds a driver plans with come from a table of the halving search's turning points;
// for every kind of kart and corner they are exactly what the search itself gives, and a kart
// retuned mid-race is looked up afresh.
TEST_F(VehicleWorld, CornerSpeedsFromTheTableMatchTheSearchExactly) {
    CarController* car = nullptr;
    Build([&](Scene& s) { car = s.CreateObject("Kart")->AddComponent<CarController>(); });
    struct Tuning {
        float topSpeedKmh, grip, steering;
    };
    // Curvature is one over the radius, so 0.05 is a 20 m corner and 0 is a straight. Infinity,
    // NaN and a negative value are included because the table has to agree with the search on
    // those too.
    std::vector<float> curvatures = {0.0f,
                                     1e-3f,
                                     0.004f,
                                     0.01f,
                                     0.02f,
                                     0.05f,
                                     0.1f,
                                     0.3f,
                                     1.0f,
                                     25.0f,
                                     1e-30f,
                                     std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN(),
                                     -0.01f};
    for (int i = 0; i < 400; ++i) curvatures.push_back(Random::Range(1e-3f, 0.2f));
    CornerSpeedTable table;  // one table through every retune, as a driver keeps it
    // The last tuning repeats the first, so going back to earlier values must also give the right
    // speeds after the table has served other karts.
    for (const Tuning& t :
         {Tuning{95, 1, 1}, Tuning{120, 1.4f, 0.8f}, Tuning{60, 0.5f, 40.0f}, Tuning{95, 1, 1}}) {
        car->topSpeedKmh = t.topSpeedKmh;
        car->grip = t.grip;
        car->steering = t.steering;
        for (float cornerGrip : {0.78f, 0.9f, 1.0f}) {
            // The curvatures where the search's answer changes, found to the last bit, and their
            // neighbours: where a table off by one step would show.
            std::vector<float> probes = curvatures;
            // Bit patterns of positive floats rise with their values, so the range can be walked
            // and halved as integers. The first interval runs from 0.002 to 0.15, and each later
            // one starts where the last ended and reaches an eighth of the span so far further up.
            for (uint32_t a = std::bit_cast<uint32_t>(0.002f), b = std::bit_cast<uint32_t>(0.15f), n = 0;
                 n < 12; ++n, a = b, b += (b - std::bit_cast<uint32_t>(0.002f)) / 8) {
                uint32_t lo = a, hi = b;
                const float at = CornerSpeedTable::Search(*car, cornerGrip, std::bit_cast<float>(lo));
                // Equal answers at both ends give the halving nothing to close in on, so the
                // interval is passed over.
                if (CornerSpeedTable::Search(*car, cornerGrip, std::bit_cast<float>(hi)) == at) continue;
                // The answer at lo stays equal to `at` and the answer at hi stays different, so
                // the loop ends on two adjacent floats with a change between them.
                while (hi - lo > 1) {
                    const uint32_t m = lo + (hi - lo) / 2;
                    (CornerSpeedTable::Search(*car, cornerGrip, std::bit_cast<float>(m)) == at ? lo : hi) = m;
                }
                for (uint32_t bits : {lo - 1, lo, hi, hi + 1}) probes.push_back(std::bit_cast<float>(bits));
            }
            // The second pass asks for the same curvatures again, so an answer may not depend on
            // what was asked before it.
            for (int pass = 0; pass < 2; ++pass)
                for (float k : probes) {
                    const float want = CornerSpeedTable::Search(*car, cornerGrip, k);
                    const float got = table.Speed(*car, cornerGrip, k);
                    // Compared as bits because NaN is not equal to itself as a float, and because
                    // 0 and -0 would otherwise pass as the same.
                    EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want))
                        << "top " << t.topSpeedKmh << " grip " << t.grip << " steering " << t.steering
                        << " corner grip " << cornerGrip << " curvature " << k;
                }
        }
    }
}

}  // namespace
}  // namespace tw::testing
