#include "vehicle/CarController.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace tw {
namespace {
constexpr float kGravity = 9.81f;
// Arcade karts hold corners harder than their tyre numbers say.
constexpr float kGripBoost = 1.6f;
// How fast the tyres cancel sideways sliding (1/s) while within their grip.
constexpr float kGripRate = 14.0f;
constexpr float kRollingResistance = 0.5f;  // m/s^2
constexpr float kDragAtTopSpeed = 1.2f;     // m/s^2 of aerodynamic drag at top speed
constexpr float kBrakeDecel = 14.0f;        // m/s^2 at full brake
constexpr float kHardBrakeDecel = 32.0f;    // m/s^2 on a hard stop: rest within a second
constexpr float kReverseTopFraction = 0.35f;
constexpr float kReverseAccelFraction = 0.6f;
constexpr float kYawRateMax = 2.0f;    // rad/s at full lock and moderate speed
constexpr float kYawRampSpeed = 5.0f;  // m/s below which steering fades to nothing
constexpr float kYawHighSpeedLoss = 0.45f;
constexpr float kYawResponse = 10.0f;    // 1/s
constexpr float kYawAccelMax = 20.0f;    // rad/s^2
constexpr float kRearAxleOffset = 0.6f;  // m behind the centre
constexpr float kAverageLockDegrees = 32.0f;
constexpr float kRollOutDamping = 0.8f;  // a kart left alone coasts to a stop in a few seconds
constexpr float kRollOutAngularDamping = 2.0f;
const glm::vec3 kKartSize{1.4f, 1.0f, 2.2f};

float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
float Dot(const b2Vec2& a, const b2Vec2& b) {
    return a.x * b.x + a.y * b.y;
}

// True while something solid touches the kart head-on (within 60 degrees of straight ahead).
bool NoseBlocked(const b2Body* body, const b2Vec2& fwd) {
    for (const b2ContactEdge* e = body->GetContactList(); e; e = e->next) {
        const b2Contact* c = e->contact;
        if (!c->IsTouching() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) continue;
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        // The manifold normal points from A to B; turn it to point from the obstacle to us.
        const b2Vec2 n = c->GetFixtureB()->GetBody() == body ? wm.normal : -wm.normal;
        if (Dot(n, fwd) < -0.5f) return true;
    }
    return false;
}

void ApplyMassTo(b2Body* body, float mass) {
    if (!body || body->GetType() != b2_dynamicBody) return;
    b2MassData data;
    body->GetMassData(&data);
    if (data.mass > 0.0f)
        data.I *= mass / data.mass;
    else
        data.I = mass * 0.5f;
    data.mass = mass;
    body->SetMassData(&data);
}
}  // namespace

float CarController::speed() const {
    Rigidbody* rb = rigidbody();
    return rb ? glm::length(rb->velocity()) * 3.6f : 0.0f;
}

float CarController::forwardSpeed() const {
    Rigidbody* rb = rigidbody();
    if (!rb || !rb->body()) return 0.0f;
    const b2Body* b = rb->body();
    return Dot(b->GetLinearVelocity(), b->GetWorldVector(b2Vec2(0.0f, 1.0f)));
}

float CarController::engineRPM() const {
    return rpm_;
}
int CarController::gear() const {
    return reversing_ ? 0 : gear_;
}
bool CarController::outOfFuel() const {
    return fuelConsumption && !(fuelTank > 0.0f);
}
float CarController::topSpeed() const {
    return std::max(1.0f, Finite(topSpeedKmh, 95.0f)) / 3.6f;
}

Rigidbody* CarController::rigidbody() const {
    if (Rigidbody* rb = body_.get()) return rb;
    return GetComponent<Rigidbody>();
}

float CarController::SteeringFactor() const {
    const float s = Finite(steering, 1.0f);
    return std::clamp(s > 5.0f ? s / kAverageLockDegrees : s, 0.1f, 3.0f);
}

float CarController::MaxYawRate(float forwardSpeedMs) const {
    const float v = std::abs(forwardSpeedMs);
    const float u = std::min(1.0f, v / topSpeed());
    const float ramp = std::min(1.0f, v / kYawRampSpeed);
    return kYawRateMax * SteeringFactor() * ramp * (1.0f - kYawHighSpeedLoss * u * u);
}

float CarController::LateralGripLimit(float speedMs) const {
    const float u = std::min(1.0f, std::abs(speedMs) / topSpeed());
    return std::clamp(Finite(grip, 1.0f), 0.1f, 5.0f) * kGravity * kGripBoost * (1.0f - 0.2f * u);
}

void CarController::ConsumeFuel(float dt) {
    if (!fuelConsumption) return;
    if (consumptionGate && !consumptionGate()) return;
    fuelTank -= (engineRPM() / 10000.0f) * fuelConsumptionRate * dt;
    const float capacity = std::max(0.0f, Finite(fuelTankCapacity, 0.0f));
    if (!(fuelTank > 0.0f))
        fuelTank = 0.0f;
    else if (fuelTank > capacity)
        fuelTank = capacity;
}

void CarController::Awake() {
    // The body may be created at once; give it the kart's mass before it is.
    if (Rigidbody* rb = GetComponent<Rigidbody>()) {
        rb->mass = std::max(1.0f, Finite(kartMass, 180.0f));
        ApplyMassTo(rb->body(), rb->mass);
    }
}

void CarController::Start() {
    PrepareBody();
}

void CarController::PrepareBody() {
    // Only now, when the whole kart has been put together, can a missing body or box be told
    // from one that the scene simply added after this controller.
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (!rb) rb = gameObject().AddComponent<Rigidbody>();
    body_ = rb->HandleAs<Rigidbody>();
    rb->mass = std::max(1.0f, Finite(kartMass, 180.0f));
    ApplyMassTo(rb->body(), rb->mass);

    bool hasSolid = false;
    for (Collider* c : gameObject().GetComponentsInChildren<Collider>(true)) {
        if (c->isTrigger) continue;
        hasSolid = true;
        c->restitution = bounce;
        c->friction = bodyFriction;
        c->Refresh();
    }
    if (!hasSolid) {
        auto* box = gameObject().AddComponent<BoxCollider>();
        box->size = kKartSize;
        box->restitution = bounce;
        box->friction = bodyFriction;
        box->Refresh();
    }
}

void CarController::OnEnable() {
    if (Rigidbody* rb = rigidbody(); rb && rb->body()) {
        rb->body()->SetLinearDamping(rb->linearDamping);
        rb->body()->SetAngularDamping(rb->angularDamping);
    }
}

void CarController::OnDisable() {
    if (Rigidbody* rb = rigidbody(); rb && rb->body()) {
        rb->body()->SetLinearDamping(std::max(rb->linearDamping, kRollOutDamping));
        rb->body()->SetAngularDamping(std::max(rb->angularDamping, kRollOutAngularDamping));
    }
}

void CarController::UpdateGearbox(float vf) {
    const float vmax = topSpeed();
    reversing_ = vf < -0.5f;
    if (reversing_) {
        const float r = std::min(1.0f, -vf / (vmax * kReverseTopFraction));
        rpm_ = kIdleRPM + (kMaxRPM * 0.8f - kIdleRPM) * r;
        return;
    }
    const float v = std::max(0.0f, vf);
    auto gearTop = [&](int g) { return vmax * static_cast<float>(g) / kGearCount; };
    gear_ = std::clamp(gear_, 1, kGearCount);
    while (gear_ < kGearCount && v > gearTop(gear_) * 0.95f) ++gear_;
    while (gear_ > 1 && v < gearTop(gear_ - 1) * 0.7f) --gear_;
    rpm_ = std::clamp(kMaxRPM * v / gearTop(gear_), kIdleRPM, kMaxRPM);
}

void CarController::FixedUpdate() {
    const float dt = Time::fixedDeltaTime;
    Rigidbody* rb = rigidbody();
    UpdateGearbox(forwardSpeed());
    ConsumeFuel(dt);
    if (rb && rb->body() && !rb->isKinematic() && rb->body()->IsEnabled()) Drive(*rb, dt);
}

void CarController::Drive(Rigidbody& rb, float dt) {
    b2Body* b = rb.body();
    const b2Vec2 vel = b->GetLinearVelocity();
    const b2Vec2 fwd = b->GetWorldVector(b2Vec2(0.0f, 1.0f));
    const b2Vec2 right = b->GetWorldVector(b2Vec2(1.0f, 0.0f));
    float vf = Dot(vel, fwd);
    float vl = Dot(vel, right);

    const bool control = canControl;
    const float throttle =
        control && !outOfFuel() ? std::clamp(Finite(throttleInput, 0.0f), -1.0f, 1.0f) : 0.0f;
    const float steer = control ? std::clamp(Finite(steerInput, 0.0f), -1.0f, 1.0f) : 0.0f;
    const float brake = std::max(0.0f, Finite(brakeInput, 0.0f));
    const bool hardStop = brake >= kHardBrakeInput;

    const float vmax = topSpeed();
    const float accel = std::max(0.1f, Finite(acceleration, 9.0f));
    const float dragK = kDragAtTopSpeed / (vmax * vmax);
    const float resist = (std::abs(vf) > 0.05f ? kRollingResistance : 0.0f) + dragK * vf * vf;

    // Longitudinal: drive along the heading (the power curve fades to nothing at top speed and
    // covers the resistances on the way), then everything that slows the kart towards rest.
    float brakeDecel = kBrakeDecel * std::min(brake, 1.0f) + (hardStop ? kHardBrakeDecel : 0.0f);
    if (throttle > 0.0f) {
        if (vf > -1.0f) {
            const float u = std::max(0.0f, vf) / vmax;
            if (u < 1.0f) vf += throttle * (accel * (1.0f - u * u) + resist) * dt;
        } else {
            brakeDecel += kBrakeDecel * throttle;
        }
    } else if (throttle < 0.0f) {
        if (vf > 1.0f) {
            brakeDecel += kBrakeDecel * -throttle;
        } else {
            const float ur = std::max(0.0f, -vf) / (vmax * kReverseTopFraction);
            if (ur < 1.0f) vf -= -throttle * (accel * kReverseAccelFraction * (1.0f - ur * ur) + resist) * dt;
        }
    }
    const float slow = (resist + brakeDecel) * dt;
    vf = vf > 0.0f ? std::max(0.0f, vf - slow) : std::min(0.0f, vf + slow);

    // Yaw: steering asks for a yaw rate that grows with speed (none at standstill, less at top
    // speed); reversing turns the other way, as a car does.
    float turnSpeed = std::abs(vf);
    float direction = vf < -0.1f || (std::abs(vf) <= 0.1f && throttle < 0.0f) ? -1.0f : 1.0f;
    // Spinning wheels against a wall still turn the kart a little, so it can free itself.
    turnSpeed = std::max(turnSpeed, std::abs(throttle) * 1.5f);
    const float targetYaw = hardStop ? 0.0f : steer * direction * MaxYawRate(turnSpeed);
    const float yaw = -b->GetAngularVelocity();
    float dYaw = (targetYaw - yaw) * std::min(1.0f, kYawResponse * dt);
    dYaw = std::clamp(dYaw, -kYawAccelMax * dt, kYawAccelMax * dt);
    const float yawNow = yaw + dYaw;
    b->SetAngularVelocity(-yawNow);

    // Lateral: the tyres cancel sideways sliding up to their grip, which fades at speed and under
    // hard steering, so a fast kart thrown into a corner drifts a little.
    const float speedNow = std::sqrt(vel.x * vel.x + vel.y * vel.y);
    const float u = std::min(1.0f, speedNow / vmax);
    const float gripLimit = LateralGripLimit(speedNow) * (1.0f - 0.3f * u * std::abs(steer));
    const float rate = kGripRate * std::clamp(Finite(grip, 1.0f), 0.3f, 3.0f);
    // The kart turns about its rear axle, so its centre swings out a little: that sideways motion is
    // not sliding, and it lets a kart nosed into a wall swing its front along it.
    const float pivotSlip = yawNow * kRearAxleOffset;
    float dvl = (pivotSlip - vl) * std::min(1.0f, rate * dt);
    const float maxDvl = (gripLimit + (hardStop ? kHardBrakeDecel : 0.0f)) * dt;
    dvl = std::clamp(dvl, -maxDvl, maxDvl);
    vl += dvl;

    // Nosed into a wall or a kart, steering swings the kart about its inner front corner, so it
    // backs off a hair and turns along the obstacle instead of grinding against it.
    if (std::abs(targetYaw) > 1e-3f && vf < 2.0f && NoseBlocked(b, fwd)) {
        vl = -yawNow * kKartSize.z * 0.5f;
        vf = std::min(vf, -std::abs(yawNow) * kKartSize.x * 0.5f);
    }

    b->SetLinearVelocity(vf * fwd + vl * right);
    b->SetAwake(true);
}

}  // namespace tw
