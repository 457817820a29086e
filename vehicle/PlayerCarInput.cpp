#include "vehicle/PlayerCarInput.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "vehicle/AIDriver.h"
#include "vehicle/CarController.h"
#include "vehicle/PlayerVehicle.h"
#include "vehicle/TouchControlButton.h"
#include "vehicle/VehicleInput.h"

namespace tw {
namespace {
// Below this forward speed (m/s) the brake button reverses instead.
constexpr float kBrakeToReverseSpeed = 1.0f;
}  // namespace

CarController* PlayerCarInput::Car() {
    if (CarController* c = car_.get()) return c;
    CarController* c = GetComponent<CarController>();
    if (c) car_ = c->HandleAs<CarController>();
    return c;
}

void PlayerCarInput::OnEnable() {
    if (CarController* car = Car()) PlayerVehicle::SetActive(car);
}

void PlayerCarInput::Update() {
    CarController* car = Car();
    if (!car) return;
    for (AIDriver* ai : gameObject().GetComponents<AIDriver>())
        if (ai->isActiveAndEnabled()) return;
    if (!car->canControl) return;

    float steer = Input::GetAxis("Horizontal");
    float throttle = Input::GetAxis("Vertical");
    float brake = Input::GetKey(KeyCode::Space) ? 1.0f : 0.0f;
    if (VehicleInput::controllerType() == ControllerType::Mobile) {
        using C = TouchControlButton::Control;
        if (TouchControlButton::IsPressed(C::Left)) steer -= 1.0f;
        if (TouchControlButton::IsPressed(C::Right)) steer += 1.0f;
        if (TouchControlButton::IsPressed(C::Gas)) throttle += 1.0f;
        if (TouchControlButton::IsPressed(C::Brake)) {
            if (car->forwardSpeed() > kBrakeToReverseSpeed)
                brake = 1.0f;
            else
                throttle -= 1.0f;
        }
    }
    car->steerInput = std::clamp(steer, -1.0f, 1.0f);
    car->throttleInput = std::clamp(throttle, -1.0f, 1.0f);
    // A hard stop ordered by the race is not ours to lift.
    if (car->brakeInput <= 1.0f) car->brakeInput = brake;
}

void PlayerCarInput::OnDisable() {
    CarController* car = car_.get();
    if (!car) return;
    if (PlayerVehicle::Active() == car) PlayerVehicle::SetActive(nullptr);
    bool aiDriving = false;
    for (AIDriver* ai : gameObject().GetComponents<AIDriver>())
        aiDriving = aiDriving || ai->isActiveAndEnabled();
    if (aiDriving) return;
    car->throttleInput = 0.0f;
    car->steerInput = 0.0f;
    if (car->brakeInput <= 1.0f) car->brakeInput = 0.0f;
}

}  // namespace tw
