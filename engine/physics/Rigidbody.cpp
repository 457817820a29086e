/*
 * Keeps a Box2D body and its object's transform in agreement. The body is made on demand; around
 * each step the transform is pulled into it if it moved, and a dynamic body's result is pushed
 * back. Both directions share the last agreed pose, which tells an outside move from the step's
 * own. The step's start and end poses then give the shift at which the body is drawn between
 * steps.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace tw {
namespace {
b2Vec2 PoseOf(const Transform& t, float* angle) {
    *angle = PhysicsWorld::YawToAngle(t.yawDegrees());
    return PhysicsWorld::ToB2(t.position());
}
}  // namespace

// Damping, rotation lock and bullet flag are read only when the body is created; later calls
// return the existing body.
b2Body* Rigidbody::EnsureBody() {
    if (body_) return body_;
    PhysicsWorld& world = gameObject().scene().physics();
    b2BodyDef def;
    def.type = kinematic_ ? b2_kinematicBody : b2_dynamicBody;
    def.position = PoseOf(transform(), &def.angle);
    def.linearDamping = linearDamping;
    def.angularDamping = angularDamping;
    def.fixedRotation = fixedRotation;
    def.bullet = isBullet;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    // Set before the colliders attach, so a nested call returns this body instead of making a
    // second.
    body_ = world.world().CreateBody(&def);
    lastPosition_ = def.position;
    lastAngle_ = def.angle;
    world.Register(this);
    // Colliders that woke before this body stood alone; bring them onto it.
    for (Collider* c : gameObject().GetComponentsInChildren<Collider>(true))
        if (!c->attachedRigidbody() && c->isActiveAndEnabled()) {
            c->DetachFromBody();
            c->Attach();
        }
    // Comes after the attaching because the inertia is scaled from what the fixtures give.
    ApplyMass();
    return body_;
}

// Assigning `mass` alone does not reach an existing body; this has to run again.
void Rigidbody::ApplyMass() {
    if (!body_ || kinematic_) return;
    body_->ResetMassData();
    b2MassData data;
    body_->GetMassData(&data);
    // Box2D would turn a mass of zero or less into 1, so a tiny positive one is used.
    const float m = std::max(mass, 1e-4f);
    if (data.mass > 0.0f) {
        // Inertia keeps the fixtures' shape: if they give mass 4 and inertia 2, a mass of 1 gets
        // inertia 0.5.
        data.I = data.I * (m / data.mass);
    } else {
        data.I = m * 0.5f;
    }
    data.mass = m;
    body_->SetMassData(&data);
}

void Rigidbody::SetKinematic(bool kinematic) {
    kinematic_ = kinematic;
    if (!body_) return;
    body_->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    if (kinematic) {
        // A kinematic body keeps moving at its velocity in Box2D, so what is left from its dynamic
        // time is cleared.
        body_->SetLinearVelocity(b2Vec2(0, 0));
        body_->SetAngularVelocity(0);
    } else {
        // SetType recomputed the mass from the fixtures; this puts the configured one back.
        ApplyMass();
        body_->SetAwake(true);
    }
}

glm::vec3 Rigidbody::velocity() const {
    if (!body_) return glm::vec3(0.0f);
    return PhysicsWorld::FromB2(body_->GetLinearVelocity());
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (body_) body_->SetLinearVelocity(PhysicsWorld::ToB2(v));
}

float Rigidbody::yawRate() const {
    return body_ ? PhysicsWorld::AngleToYaw(body_->GetAngularVelocity()) : 0.0f;
}

void Rigidbody::SetYawRate(float degreesPerSecond) {
    if (body_) body_->SetAngularVelocity(PhysicsWorld::YawToAngle(degreesPerSecond));
}

void Rigidbody::AddForce(const glm::vec3& force) {
    if (body_ && !kinematic_) body_->ApplyForceToCenter(PhysicsWorld::ToB2(force), true);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint) {
    if (body_ && !kinematic_)
        body_->ApplyForce(PhysicsWorld::ToB2(force), PhysicsWorld::ToB2(worldPoint), true);
}

// Changes the velocity at once, while AddForce acts over the next step.
void Rigidbody::AddImpulse(const glm::vec3& impulse) {
    if (body_ && !kinematic_) body_->ApplyLinearImpulseToCenter(PhysicsWorld::ToB2(impulse), true);
}

void Rigidbody::AddYawTorque(float torque) {
    // Positive yaw turns clockwise seen from above, which is a negative Box2D torque.
    if (body_ && !kinematic_) body_->ApplyTorque(-torque, true);
}

glm::vec3 Rigidbody::PointVelocity(const glm::vec3& worldPoint) const {
    if (!body_) return glm::vec3(0.0f);
    return PhysicsWorld::FromB2(body_->GetLinearVelocityFromWorldPoint(PhysicsWorld::ToB2(worldPoint)));
}

void Rigidbody::OnEnable() {
    EnsureBody();
    body_->SetEnabled(true);
    // Must follow SetEnabled, as a disabled body is skipped; this picks up moves made while it was
    // off.
    PullTransform();
    steppedValid_ = false;
    transform().drawnBy_ = this;
}

void Rigidbody::OnDisable() {
    if (body_) body_->SetEnabled(false);
    steppedValid_ = false;
    // Cleared only if still ours, so another body's claim survives.
    if (transform().drawnBy_ == this) transform().drawnBy_ = nullptr;
}

void Rigidbody::OnDestroy() {
    if (transform().drawnBy_ == this) transform().drawnBy_ = nullptr;
    if (!body_) return;
    // Box2D frees the fixtures with the body, so the colliders must drop their pointers to both.
    for (Collider* c : colliders_) {
        c->fixtures_.clear();  // they go with the body
        c->rigidbody_ = nullptr;
    }
    colliders_.clear();
    PhysicsWorld& world = gameObject().scene().physics();
    world.Unregister(this);
    world.world().DestroyBody(body_);
    body_ = nullptr;
}

// Moves under the threshold are not lost: the last pose stays put, so two of 0.00006 add up to
// 0.00012 and are pulled.
void Rigidbody::PullTransform() {
    if (!body_ || !body_->IsEnabled()) return;
    float angle = 0.0f;
    const b2Vec2 p = PoseOf(transform(), &angle);
    // Whole turns do not count: a body angle of 6.2832 against a heading of 0 differs by about 0.
    const float da = std::remainder(angle - lastAngle_, 2.0f * b2_pi);
    if (std::abs(p.x - lastPosition_.x) > 1e-4f || std::abs(p.y - lastPosition_.y) > 1e-4f ||
        std::abs(da) > 1e-4f) {
        body_->SetTransform(p, angle);
        body_->SetAwake(true);
        lastPosition_ = p;
        lastAngle_ = angle;
    }
}

void Rigidbody::StartStep() {
    if (!body_ || !body_->IsEnabled()) return;
    // From where the last step ended, or from where the body was put since.
    stepFrom_ = body_->GetPosition();
    stepFromAngle_ = body_->GetAngle();
}

void Rigidbody::PushTransform() {
    if (!body_ || !body_->IsEnabled()) return;
    const b2Vec2 p = body_->GetPosition();
    const float angle = body_->GetAngle();
    if (!kinematic_) {
        const glm::vec3 current = transform().position();
        // The simulation knows no height, so the transform keeps its own.
        transform().SetPosition(glm::vec3(p.x, current.y, p.y));
        transform().SetRotation(Transform::YawRotation(PhysicsWorld::AngleToYaw(angle)));
        const Transform* parent = transform().parent();
        // Read back after both writes, so that WrittenSinceStep compares with exactly what was
        // stored.
        stepped_ = {transform().localPosition, transform().localRotation, parent,
                    parent ? parent->WorldStamp() : 0};
        steppedValid_ = true;
    } else {
        steppedValid_ = false;
    }
    ++steps_;
    // Without this the next PullTransform would take the step's own motion for an outside move.
    lastPosition_ = p;
    lastAngle_ = angle;
}

// Compares bit for bit, so even a nudge too small for PullTransform counts, as does a parent that
// moved or changed.
bool Rigidbody::WrittenSinceStep() const {
    const Transform& t = transform();
    const Transform* parent = t.parent();
    return parent != stepped_.parent || (parent && parent->WorldStamp() != stepped_.parentStamp) ||
           std::memcmp(&t.localPosition, &stepped_.position, sizeof(glm::vec3)) != 0 ||
           std::memcmp(&t.localRotation, &stepped_.rotation, sizeof(glm::quat)) != 0;
}

bool Rigidbody::DrawnShift(PoseShift* shift) const {
    if (!body_ || kinematic_ || !steppedValid_ || !body_->IsEnabled() || WrittenSinceStep()) return false;
    const float fraction = std::clamp(Time::fixedStepFraction, 0.0f, 1.0f);
    // The step count matters too, since several steps may fall in one frame.
    if (cache_.frame != Time::frameCount || cache_.step != steps_ || cache_.fraction != fraction) {
        // Drawn at the fraction of the way from the step's start to its end: (1 - f) of it back.
        const float back = 1.0f - fraction;
        const b2Vec2 to = lastPosition_;
        float turn = stepFromAngle_ - lastAngle_;  // a step's turn: small, bar a put-down heading
        if (std::abs(turn) > b2_pi) turn = std::remainder(turn, 2.0f * b2_pi);
        const float turned = turn * back;
        // Stepping from x = 1 to x = 2 at fraction 0.25 gives 0.75 * (1 - 2) = -0.75, so it is
        // drawn at 1.25.
        const b2Vec2 moved = back * (stepFrom_ - to);
        cache_ = {
            Time::frameCount, steps_, fraction, moved.x != 0.0f || moved.y != 0.0f || turned != 0.0f, {}};
        cache_.shift.pivot = PhysicsWorld::FromB2(to);
        cache_.shift.offset = PhysicsWorld::FromB2(moved);
        cache_.shift.yawDegrees = PhysicsWorld::AngleToYaw(turned);
    }
    // With no shift the caller's value is left untouched.
    if (cache_.any) *shift = cache_.shift;
    return cache_.any;
}

}  // namespace tw
