#pragma once
#include <functional>

#include "engine/Component.h"

namespace tw {

class Rigidbody;

// One per kart, on the kart's root object next to a Rigidbody (dynamic, kinematic until the race
// releases it) and a BoxCollider. Drives the body with a top-down tyre model in FixedUpdate.
class CarController : public Component {
public:
    static constexpr int kGearCount = 5;
    static constexpr float kIdleRPM = 900.0f;
    static constexpr float kMaxRPM = 7000.0f;

    // Tuning (filled by the scene from karts.json; defaults are an average kart).
    float topSpeedKmh = 95.0f;
    float acceleration = 9.0f;  // m/s^2
    float grip = 1.0f;
    float steering = 1.0f;
    float kartMass = 180.0f;

    // While false, throttle and steering are ignored (brake still acts).
    bool canControl = false;
    float throttleInput = 0.0f;  // -1..1, negative reverses
    float steerInput = 0.0f;     // -1..1, positive steers right (towards +x when facing +z)
    float brakeInput = 0.0f;     // 0..1 normal braking; >= 1 full; 20000 stops hard

    float speed() const;         // km/h, absolute
    float forwardSpeed() const;  // m/s, signed along the kart's forward axis
    float engineRPM() const;
    int gear() const;  // 1..kGearCount; 0 while reversing

    // Fuel in litres, drained at every physics step while fuelConsumption is on and the gate (if
    // any) is open: fuelTank -= engineRPM() / 10000 * fuelConsumptionRate * fixedDeltaTime.
    float fuelTank = 40.0f;
    float fuelTankCapacity = 40.0f;
    float fuelConsumptionRate = 1.0f;
    bool fuelConsumption = false;
    std::function<bool()> consumptionGate;
    bool outOfFuel() const;

    Rigidbody* rigidbody() const;

    // The drain rule on its own (FixedUpdate calls it once per step).
    void ConsumeFuel(float dt);

    void Awake() override;
    void FixedUpdate() override;

private:
    void UpdateGearbox();
    float TopSpeed() const;  // m/s

    Handle<Rigidbody> body_;
    int gear_ = 1;
    float rpm_ = kIdleRPM;
};

}  // namespace tw
