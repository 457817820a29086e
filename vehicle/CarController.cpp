#include "vehicle/CarController.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "engine/physics/Rigidbody.h"

namespace tw {

float CarController::speed() const { return std::abs(forwardSpeed()) * 3.6f; }
float CarController::forwardSpeed() const {
    Rigidbody* rb = rigidbody();
    return rb ? glm::dot(rb->velocity(), transform().forward()) : 0.0f;
}
float CarController::engineRPM() const { return rpm_; }
int CarController::gear() const { return gear_; }
bool CarController::outOfFuel() const { return fuelConsumption && fuelTank <= 0.0f; }
Rigidbody* CarController::rigidbody() const { return body_ ? body_.get() : GetComponent<Rigidbody>(); }
float CarController::TopSpeed() const { return topSpeedKmh / 3.6f; }

void CarController::ConsumeFuel(float dt) {
    if (!fuelConsumption) return;
    if (consumptionGate && !consumptionGate()) return;
    fuelTank -= (engineRPM() / 10000.0f) * fuelConsumptionRate * dt;
    fuelTank = std::clamp(fuelTank, 0.0f, std::max(0.0f, fuelTankCapacity));
}

void CarController::Awake() {
    if (auto* rb = GetComponent<Rigidbody>()) body_ = rb->HandleAs<Rigidbody>();
}

void CarController::UpdateGearbox() {}

void CarController::FixedUpdate() { ConsumeFuel(Time::fixedDeltaTime); }

}  // namespace tw
