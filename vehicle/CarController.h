#pragma once
#include <functional>

#include "engine/Component.h"

namespace tw {

class Rigidbody;

// One per kart, on the kart's root object next to a Rigidbody (dynamic, kinematic until the race
// releases it) and a BoxCollider; both are added at the kart's first frame when the scene left
// them out. The kart's solid colliders get its bounce and low body friction. Drives the body with
// a top-down tyre model in FixedUpdate. Switched off, it leaves the kart to roll out and stop.
class CarController : public Component {
  public:
    static constexpr int kGearCount = 5;
    static constexpr float kIdleRPM = 900.0f;
    static constexpr float kMaxRPM = 7000.0f;
    // A brake input above this is a hard stop (the race uses 20000).
    static constexpr float kHardBrakeInput = 100.0f;

    // Tuning (filled by the scene from karts.json; defaults are an average kart).
    float topSpeedKmh = 95.0f;
    float acceleration = 9.0f;  // m/s^2 from standstill at full throttle
    float grip = 1.0f;          // lateral grip in multiples of g
    // Steering response: 1 is an average kart; a value above 5 is read as a full steering lock in
    // degrees, with 32 degrees as the average kart.
    float steering = 1.0f;
    float kartMass = 180.0f;
    float bounce = 0.35f;        // restitution of the kart's body against walls and karts
    float bodyFriction = 0.05f;  // low, so a kart pressed into a wall slides along it

    // While false, throttle and steering are ignored (brake still acts).
    bool canControl = false;
    float throttleInput = 0.0f;  // -1..1, negative reverses
    float steerInput = 0.0f;     // -1..1, positive steers right (towards +x when facing +z)
    float brakeInput = 0.0f;     // 0..1 normal braking; >= 1 full; kHardBrakeInput and up stop hard

    float speed() const;         // km/h, absolute
    float forwardSpeed() const;  // m/s, signed along the kart's forward axis
    float engineRPM() const;     // kIdleRPM .. kMaxRPM, following speed within the gear
    int gear() const;            // 1..kGearCount, 0 while reversing
    float topSpeed() const;      // m/s
    // Largest yaw rate (rad/s) the steering gives at this forward speed (m/s) with full lock.
    float MaxYawRate(float forwardSpeedMs) const;
    // Lateral acceleration (m/s^2) the tyres hold at this speed before the kart slides.
    float LateralGripLimit(float speedMs) const;

    // Fuel in litres, drained at every physics step while fuelConsumption is on and the gate (if
    // any) is open: fuelTank -= engineRPM() / 10000 * fuelConsumptionRate * step, then the tank is
    // held within [0, fuelTankCapacity].
    float fuelTank = 40.0f;
    float fuelTankCapacity = 40.0f;
    float fuelConsumptionRate = 1.0f;
    bool fuelConsumption = false;
    std::function<bool()> consumptionGate;
    bool outOfFuel() const;  // fuelConsumption && fuelTank <= 0: the engine gives no drive

    Rigidbody* rigidbody() const;

    // One step of the drain rule (FixedUpdate runs it once per physics step).
    void ConsumeFuel(float dt);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

  private:
    void PrepareBody();
    void UpdateGearbox(float speedMs);
    void Drive(Rigidbody& rb, float dt);
    float SteeringFactor() const;

    Handle<Rigidbody> body_;
    int gear_ = 1;
    bool reversing_ = false;
    float rpm_ = kIdleRPM;
};

}  // namespace tw
