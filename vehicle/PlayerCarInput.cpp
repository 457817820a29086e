#include "vehicle/PlayerCarInput.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "vehicle/AIDriver.h"
#include "vehicle/CarController.h"
#include "vehicle/KartRescue.h"
#include "vehicle/PlayerVehicle.h"
#include "vehicle/TouchControlButton.h"
#include "vehicle/VehicleInput.h"

namespace tw {
namespace {
// Below this forward speed (m/s) the brake button reverses instead.
constexpr float kBrakeToReverseSpeed = 1.0f;
// Letting go straightens the wheels faster than pressing turns them.
constexpr float kSteerReturnSeconds = 0.08f;
// Shortest ramp, at a crawl.
constexpr float kSteerRampFloor = 0.04f;
constexpr float kFullLockSpeed = 4.0f;  // m/s

// Two keys for the same side count once, and opposite sides held together cancel to 0.
float KeyAxis(KeyCode minus1, KeyCode minus2, KeyCode plus1, KeyCode plus2) {
    const float plus = Input::GetKey(plus1) || Input::GetKey(plus2) ? 1.0f : 0.0f;
    const float minus = Input::GetKey(minus1) || Input::GetKey(minus2) ? 1.0f : 0.0f;
    return plus - minus;
}
}  // namespace

float PlayerCarInput::RampSteer(float current, float target, float speedFraction, float rampSeconds,
                                float dt) {
    const float u = std::clamp(speedFraction, 0.0f, 1.0f);
    // Turning in means moving further out on the same side, or leaving the centre. A reversal from
    // right to left therefore first unwinds at the faster return rate.
    const bool turningIn = target != 0.0f && (current == 0.0f || (current > 0.0f) == (target > 0.0f)) &&
                           std::abs(target) > std::abs(current);
    const float seconds =
        turningIn ? std::max(kSteerRampFloor, std::max(0.0f, rampSeconds) * u) : kSteerReturnSeconds;
    // At top speed with a 0.25 s ramp, a 0.02 s frame adds 0.08 of lock; letting go takes off 0.02
    // / 0.08 = 0.25.
    const float step = dt / seconds;
    if (current < target) return std::min(target, current + step);
    return std::max(target, current - step);
}

float PlayerCarInput::ShapedSteer(float ramp, float speedFraction, float atTopSpeed) {
    const float u = std::clamp(speedFraction, 0.0f, 1.0f);
    // With atTopSpeed 0.5, half speed keeps 1 - 0.5 * 0.5 = 0.75 of the lock.
    const float keep = 1.0f - (1.0f - std::clamp(atTopSpeed, 0.0f, 1.0f)) * u;
    return std::clamp(ramp, -1.0f, 1.0f) * keep;
}

CarController* PlayerCarInput::Car() {
    if (CarController* c = car_.get()) return c;
    CarController* c = GetComponent<CarController>();
    if (c) car_ = c->HandleAs<CarController>();
    return c;
}

void PlayerCarInput::OnEnable() {
    if (CarController* car = Car()) PlayerVehicle::SetActive(car);
}

// Whether a computer driver has the wheel: one switched on anywhere on the kart.
bool PlayerCarInput::ComputerDriven() {
    if (const AIDriver* kept = driver_.get(); kept && kept->isActiveAndEnabled()) return true;
    AIDriver* ai =
        gameObject().FindComponent<AIDriver>([](const AIDriver& d) { return d.isActiveAndEnabled(); });
    if (ai) driver_ = ai->HandleAs<AIDriver>();
    return ai;
}

void PlayerCarInput::Update() {
    CarController* car = Car();
    if (!car) return;
    if (ComputerDriven()) return;
    if (!car->canControl) return;
    if (Input::GetKeyDown(KeyCode::R))
        if (KartRescue* rescue = GetComponent<KartRescue>()) rescue->Request();

    float digital = KeyAxis(KeyCode::Left, KeyCode::A, KeyCode::Right, KeyCode::D);
    float throttle = Input::GetAxis("Vertical");
    float brake = Input::GetKey(KeyCode::Space) ? 1.0f : 0.0f;
    if (VehicleInput::controllerType() == ControllerType::Mobile) {
        using C = TouchControlButton::Control;
        if (TouchControlButton::IsPressed(C::Left)) digital -= 1.0f;
        if (TouchControlButton::IsPressed(C::Right)) digital += 1.0f;
        if (TouchControlButton::IsPressed(C::Gas)) throttle += 1.0f;
        if (TouchControlButton::IsPressed(C::Brake)) {
            if (car->forwardSpeed() > kBrakeToReverseSpeed)
                brake = 1.0f;
            else
                throttle -= 1.0f;
        }
    }
    digital = std::clamp(digital, -1.0f, 1.0f);
    // Below a crawl the kart barely turns anyway: full lock at once there, so it can wriggle free.
    const float u = std::max(0.0f, car->forwardSpeed() - kFullLockSpeed) /
                    std::max(1.0f, car->topSpeed() - kFullLockSpeed);
    steerRamp_ = RampSteer(steerRamp_, digital, u, steerRampSeconds, Time::deltaTime);
    // With no digital steer held, a stick (or a virtual axis) steers as far as it is pushed.
    const float stick = Input::GetAxis("Horizontal");
    const float steer = digital == 0.0f && std::abs(stick) > std::abs(steerRamp_)
                            ? stick
                            : ShapedSteer(steerRamp_, u, steerAtTopSpeed);
    car->steerInput = std::clamp(steer, -1.0f, 1.0f);
    car->throttleInput = std::clamp(throttle, -1.0f, 1.0f);
    // A hard stop ordered by the race is not ours to lift.
    if (car->brakeInput <= 1.0f) car->brakeInput = brake;
}

void PlayerCarInput::OnDisable() {
    CarController* car = car_.get();
    if (!car) return;
    // Another kart's input may have been switched on meanwhile; its claim must not be wiped.
    if (PlayerVehicle::Active() == car) PlayerVehicle::SetActive(nullptr);
    bool aiDriving = false;
    for (AIDriver* ai : gameObject().GetComponents<AIDriver>())
        aiDriving = aiDriving || ai->isActiveAndEnabled();
    // An AIDriver that has taken over owns the inputs now, so they are not zeroed under it.
    if (aiDriving) return;
    steerRamp_ = 0.0f;
    car->throttleInput = 0.0f;
    car->steerInput = 0.0f;
    // A brake value above 1 is the race's stop and outlasts the player's input.
    if (car->brakeInput <= 1.0f) car->brakeInput = 0.0f;
}

}  // namespace tw
