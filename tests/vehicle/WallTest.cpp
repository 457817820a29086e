/*
 * Drives a kart into a long wall at a slant and head-on, and checks that it is held, slides,
 * bounces and can get away again. The tests set throttle and steering on the controller, step the
 * engine and read back position and speed. Inputs stay set between runs, so each phase starts from
 * where the last one left the kart.
 */
#include <gtest/gtest.h>

#include "tests/vehicle/VehicleTestWorld.h"

namespace tw::testing {
namespace {

// A straight two-sided wall along x at z = 20 in front of a kart at the origin.
class WallTest : public VehicleWorld {
  protected:
    static constexpr float kWallZ = 20.0f;
    CarController* car = nullptr;

    // Yaw 0 faces the wall squarely; 65 points mostly along it, towards +x. Each call builds a new
    // world and a new kart, so inputs must be set again afterwards.
    void BuildWall(float kartYaw) {
        Build([&](Scene& s) {
            GameObject* o = s.CreateObject("Wall");
            auto* wall = o->AddComponent<WallCollider>();
            wall->points = {{-300.0f, kWallZ}, {300.0f, kWallZ}};
            wall->loop = false;
            car = AddKart(s, {0, 0, 0}, kartYaw);
        });
    }
    float X() const { return car->transform().position().x; }
    float Z() const { return car->transform().position().z; }
};

TEST_F(WallTest, GlancingHitSlidesAlongTheWallAndSteersAway) {
    BuildWall(65.0f);
    car->throttleInput = 1.0f;
    float maxZ = -1e9f;
    for (int i = 0; i < 6 * 60; ++i) {
        Run(1.0f / 60.0f);
        maxZ = std::max(maxZ, Z());
    }
    EXPECT_LT(maxZ, kWallZ - 0.6f) << "the wall holds";
    EXPECT_GT(maxZ, kWallZ - 1.5f) << "the kart reached the wall";
    EXPECT_GT(car->speed(), 60.0f) << "sliding along keeps the speed";
    EXPECT_GT(X(), 80.0f);

    const float zBefore = Z();
    car->steerInput = 1.0f;
    Run(1.5f);
    EXPECT_LT(Z(), zBefore - 5.0f);
    EXPECT_GT(car->speed(), 40.0f);
}

TEST_F(WallTest, HeadOnHitBouncesAndAPinnedKartTurnsOffOrReversesAway) {
    BuildWall(0.0f);
    car->throttleInput = 1.0f;
    float minForward = 1e9f;
    for (int i = 0; i < 5 * 60; ++i) {
        Run(1.0f / 60.0f);
        // Only speeds within 5 of the wall count, so a negative minimum comes from the bounce.
        if (Z() > kWallZ - 5.0f) minForward = std::min(minForward, car->forwardSpeed());
    }
    EXPECT_LT(minForward, -2.0f) << "bounces off rather than sticking";
    EXPECT_LT(car->speed(), 1.0f) << "now pressed flat against the wall";

    // Throttle with steering swings the nose along the wall and drives off.
    car->steerInput = 1.0f;
    EXPECT_TRUE(
        RunUntil(4.0f, [&] { return car->speed() > 20.0f && car->transform().yawDegrees() > 45.0f; }));

    // Reversing works from the same spot.
    BuildWall(0.0f);
    car->throttleInput = 1.0f;
    Run(5.0f);
    car->throttleInput = -1.0f;
    Run(1.5f);
    EXPECT_LT(Z(), kWallZ - 4.0f);
    EXPECT_LT(car->forwardSpeed(), -3.0f);
}

}  // namespace
}  // namespace tw::testing
