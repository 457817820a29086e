/*
 * Drives a single kart over ground without walls and checks how throttle, brake, steering, control
 * and fuel become speed, heading, revs and tank level. A test builds its scene, writes the kart's
 * public inputs, advances time and reads the kart back. Inputs keep their value until a test
 * overwrites them, so later steps in a test often lean on a throttle or steering value set much
 * earlier. The fuel rule is checked twice: one physics step at a time from a table, and over whole
 * seconds at idle and at high revs.
 */
#include "vehicle/CarController.h"

#include <gtest/gtest.h>

#include "engine/Time.h"
#include "tests/vehicle/VehicleTestWorld.h"

namespace tw::testing {
namespace {

class CarControllerTest : public VehicleWorld {
  protected:
    CarController* car = nullptr;
    // The build callback assigns car, so it is null until this has run. At yaw 0 the kart faces
    // +z, which makes x the sideways drift.
    void BuildFlat(float yaw = 0.0f) {
        Build([&](Scene& s) { car = AddKart(s, {0, 0, 0}, yaw); });
    }
};

TEST_F(CarControllerTest, FullThrottleNearsTopSpeedAndHardBrakeStopsWithinASecondAndAHalf) {
    BuildFlat();
    car->throttleInput = 1.0f;
    Run(14.0f);
    // speed() is held against topSpeedKmh and so reads in km/h. With a top speed of 95 the window
    // would be 88.35 to 95.95.
    EXPECT_GT(car->speed(), car->topSpeedKmh * 0.93f);
    EXPECT_LE(car->speed(), car->topSpeedKmh * 1.01f);
    EXPECT_GT(car->forwardSpeed(), 0.0f);
    EXPECT_EQ(car->gear(), CarController::kGearCount);
    EXPECT_GT(car->engineRPM(), 6000.0f);
    // Heading straight on: throttle alone never turns the kart.
    EXPECT_NEAR(car->transform().position().x, 0.0f, 0.01f);

    // The race's stop: brake 20000 and control withdrawn.
    car->brakeInput = 20000.0f;
    // The throttle is still at 1 here. Taking control away cuts the drive, while the brake goes on
    // working without it.
    car->canControl = false;
    EXPECT_TRUE(RunUntil(1.5f, [&] { return car->speed() < 0.5f; }));
    Run(1.0f);
    EXPECT_LT(car->speed(), 0.01f);
    EXPECT_NEAR(car->engineRPM(), CarController::kIdleRPM, 1.0f);
}

TEST_F(CarControllerTest, WithoutControlThrottleAndSteeringAreIgnored) {
    BuildFlat();
    car->canControl = false;
    car->throttleInput = 1.0f;
    car->steerInput = 1.0f;
    Run(2.0f);
    EXPECT_LT(car->speed(), 0.01f);
    EXPECT_NEAR(car->transform().yawDegrees(), 0.0f, 0.01f);

    // Throttle was never released, so handing control back is enough to set the kart moving.
    car->canControl = true;
    Run(2.0f);
    EXPECT_GT(car->speed(), 10.0f);
}

TEST_F(CarControllerTest, SteeringTurnsOnlyWhileMovingAndPositiveTurnsRight) {
    BuildFlat();
    car->steerInput = 1.0f;
    Run(1.0f);
    EXPECT_NEAR(car->transform().yawDegrees(), 0.0f, 0.01f) << "no turning at standstill";

    // Steering is still fully right from the standstill part. The run is short because a kart that
    // has circled far enough no longer shows right from left by its x.
    car->throttleInput = 0.6f;
    Run(0.6f);
    const float yaw = car->transform().yawDegrees();
    EXPECT_GT(yaw, 5.0f) << "positive steering turns from +z towards +x";
    EXPECT_GT(car->transform().position().x, 0.0f);
}

TEST_F(CarControllerTest, NegativeThrottleBrakesThenReverses) {
    BuildFlat();
    car->throttleInput = 1.0f;
    Run(3.0f);
    ASSERT_GT(car->forwardSpeed(), 5.0f);
    // The same input first brakes and then drives backwards, so the four seconds have to cover
    // both.
    car->throttleInput = -1.0f;
    Run(4.0f);
    EXPECT_LT(car->forwardSpeed(), -2.0f);
    EXPECT_EQ(car->gear(), 0);
    // forwardSpeed() is negative in reverse and is negated to compare sizes.
    EXPECT_LT(-car->forwardSpeed(), car->topSpeed() * 0.5f) << "reverse is slow";
}

TEST_F(CarControllerTest, KinematicKartStaysOnItsMark) {
    BuildFlat();
    // Box2D applies no forces to a kinematic body, so full throttle cannot shift it. The throttle
    // stays on and takes effect once the body is dynamic again.
    car->rigidbody()->SetKinematic(true);
    car->throttleInput = 1.0f;
    Run(1.0f);
    EXPECT_NEAR(glm::length(car->transform().position()), 0.0f, 1e-4f);
    car->rigidbody()->SetKinematic(false);
    Run(1.0f);
    EXPECT_GT(car->speed(), 5.0f);
}

TEST_F(CarControllerTest, SwitchedOffKartRollsOutToAStop) {
    BuildFlat();
    car->throttleInput = 1.0f;
    Run(5.0f);
    // Throttle is still full, so the slowing below also shows that a disabled controller no longer
    // drives.
    car->SetEnabled(false);
    const float before = car->speed();
    Run(1.0f);
    EXPECT_LT(car->speed(), before);
    EXPECT_GT(car->speed(), 1.0f) << "rolls on for a while";
    Run(8.0f);
    EXPECT_LT(car->speed(), 1.0f);
}

TEST_F(CarControllerTest, BareControllerGetsAKartBodyAndBouncyBox) {
    Build([&](Scene& s) {
        // No body or collider is added by hand; the checks below expect the controller to have
        // supplied both, with its own kartMass and bounce.
        car = s.CreateObject("Kart")->AddComponent<CarController>();
        car->kartMass = 200.0f;
        car->canControl = true;
    });
    Run(1.0f / 60.0f);
    ASSERT_NE(car->rigidbody(), nullptr);
    ASSERT_NE(car->rigidbody()->body(), nullptr);
    EXPECT_NEAR(car->rigidbody()->body()->GetMass(), 200.0f, 1e-3f);
    auto* box = car->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->restitution, car->bounce);
    car->throttleInput = 1.0f;
    Run(1.0f);
    EXPECT_GT(car->speed(), 10.0f);
}

TEST_F(CarControllerTest, OutOfFuelGivesNoDrive) {
    BuildFlat();
    car->fuelConsumption = true;
    car->fuelTank = 0.0f;
    car->throttleInput = 1.0f;
    Run(1.0f);
    EXPECT_TRUE(car->outOfFuel());
    EXPECT_LT(car->speed(), 0.01f);
}

// The drain rule, one physics step per frame so each row is exactly one step.
struct DrainCase {
    const char* name;
    float speedMs;  // the kart's speed when the step runs
    bool consumption;
    bool gateOpen;
    float tank;
    float capacity;
    // Fuel burnt per second at 10000 rpm; other revs scale it in proportion.
    float rate;
    // When false the tank must stay exactly as it was, even if it is above capacity.
    bool expectDrain;
};

class FuelDrainTest : public CarControllerTest, public ::testing::WithParamInterface<DrainCase> {};

TEST_P(FuelDrainTest, OneStep) {
    const DrainCase& c = GetParam();
    BuildFlat();
    car->canControl = false;
    car->fuelConsumption = c.consumption;
    // The flag is copied into the lambda, so the gate does not depend on the reference c.
    car->consumptionGate = [open = c.gateOpen] { return open; };
    car->fuelTank = c.tank;
    car->fuelTankCapacity = c.capacity;
    car->fuelConsumptionRate = c.rate;
    car->rigidbody()->SetVelocity({0, 0, c.speedMs});

    Engine::Frame(Time::fixedDeltaTime);  // exactly one physics step
    // The revs are read after the step, and the expected drain is worked out from them. A second
    // step would burn at other revs and break the sum.
    const float rpm = car->engineRPM();
    if (c.speedMs == 0.0f) {
        EXPECT_NEAR(rpm, CarController::kIdleRPM, 1.0f);
    } else {
        EXPECT_GT(rpm, 5000.0f);
    }

    float expected = c.tank;
    // At 8000 rpm, rate 0.3 and a step of 0.02 s the burn would be 0.0048. The clamp also pulls a
    // tank of 14.5 down to its capacity of 12, and stops a tank of 0.0001 at zero.
    if (c.expectDrain)
        expected = std::clamp(c.tank - rpm / 10000.0f * c.rate * Time::fixedDeltaTime, 0.0f, c.capacity);
    EXPECT_NEAR(car->fuelTank, expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, FuelDrainTest,
    ::testing::Values(DrainCase{"Idle", 0.0f, true, true, 10.0f, 12.0f, 0.3f, true},
                      DrainCase{"HighRevs", 24.0f, true, true, 10.0f, 12.0f, 0.3f, true},
                      DrainCase{"GateClosed", 24.0f, true, false, 10.0f, 12.0f, 0.3f, false},
                      DrainCase{"ConsumptionOff", 24.0f, false, true, 10.0f, 12.0f, 0.3f, false},
                      DrainCase{"RefillPastCapacity", 0.0f, true, true, 14.5f, 12.0f, 0.3f, true},
                      DrainCase{"LastDropHoldsAtZero", 24.0f, true, true, 1e-4f, 12.0f, 0.3f, true},
                      DrainCase{"GateClosedKeepsOverfill", 0.0f, true, false, 14.5f, 12.0f, 0.3f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarControllerTest, HighRevsBurnFasterThanIdle) {
    BuildFlat();
    car->fuelConsumption = true;
    car->canControl = false;
    Run(1.0f);
    // This counts on a new kart starting with 40 in its tank.
    const float idleBurn = 40.0f - car->fuelTank;
    car->fuelTank = 40.0f;
    car->canControl = true;
    car->throttleInput = 1.0f;
    Run(6.0f);
    // Refilled once the revs are up, so that the burn of the run-up is left out of the measured
    // second.
    car->fuelTank = 40.0f;
    Run(1.0f);
    const float fastBurn = 40.0f - car->fuelTank;
    EXPECT_NEAR(idleBurn, CarController::kIdleRPM / 10000.0f * 1.0f, 0.01f);
    EXPECT_GT(fastBurn, idleBurn * 4.0f);
}

}  // namespace
}  // namespace tw::testing
