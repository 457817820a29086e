/*
 * Works out world poses from local position, rotation and scale, and maps points between the two
 * spaces. Current() is the centre: it checks the parent chain first, then rebuilds the cached pose
 * if the local values, the parent or the parent's stamp differ. Setters write just the local
 * fields, and the next read notices. The drawn variants lay a PoseShift over the simulated pose
 * when a body on or above the object gives one.
 */
#include "engine/Transform.h"

#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/GameObject.h"
#include "engine/physics/Rigidbody.h"

namespace tw {

namespace {
// Hands out build stamps; only ever compared for equality, so it never needs to go back to 0.
unsigned long long g_lastStamp = 0;

// Steady scopes: the number of the latest one (never reset, like the stamps) and how deep the
// open ones go.
unsigned long long g_steadyPass = 0;
int g_steadyDepth = 0;

// Unlike ==, a NaN here matches itself, so it does not force a rebuild on each read.
template <class V>
bool SameBits(const V& a, const V& b) {
    return std::memcmp(&a, &b, sizeof(V)) == 0;
}
}  // namespace

Transform::SteadyScope::SteadyScope() {
    // Nested scopes share the outermost one's pass. A new number makes earlier checks stale,
    // including those made between scopes.
    if (g_steadyDepth++ == 0) ++g_steadyPass;
}
Transform::SteadyScope::~SteadyScope() {
    --g_steadyDepth;
}

const Transform::World& Transform::Current() const {
    if (g_steadyDepth > 0 && world_.steadyPass == g_steadyPass && world_.stamp != 0) return world_;
    world_.steadyPass = g_steadyPass;
    const Transform* p = parent();
    const World* up = p ? &p->Current() : nullptr;
    // 0 means no parent, as a built pose has a stamp of at least 1. If the parent's stamp goes
    // from 7 to 12, a child holding 7 rebuilds and gets a new stamp too, which carries the change
    // down the tree.
    const unsigned long long parentStamp = up ? up->stamp : 0;
    if (world_.stamp != 0 && world_.parent == p && world_.parentStamp == parentStamp &&
        SameBits(world_.position, localPosition) && SameBits(world_.rotation, localRotation) &&
        SameBits(world_.scale, localScale))
        return world_;
    // Applied right to left: scale, turn, move. With scale 2, yaw 90 and position (5, 0, 0), the
    // point (1, 0, 0) becomes (2, 0, 0), (0, 0, -2), then (5, 0, -2).
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                            glm::scale(glm::mat4(1.0f), localScale);
    world_.matrix = up ? up->matrix * local : local;
    world_.worldRotation = up ? up->worldRotation * localRotation : localRotation;
    world_.position = localPosition;
    world_.rotation = localRotation;
    world_.scale = localScale;
    world_.parent = p;
    world_.parentStamp = parentStamp;
    world_.stamp = ++g_lastStamp;
    world_.inverseValid = false;
    return world_;
}

glm::quat PoseShift::Turn() const {
    return Transform::YawRotation(yawDegrees);
}

glm::vec3 PoseShift::Apply(const glm::vec3& p) const {
    // The pivot itself (a body's own position) only moves: no turn to work out.
    const glm::vec3 arm = p - pivot;
    // Height is not tested, because a turn about y leaves it unchanged.
    if (yawDegrees == 0.0f || (arm.x == 0.0f && arm.z == 0.0f)) return p + offset;
    return pivot + offset + Turn() * arm;
}

glm::mat4 PoseShift::Matrix() const {
    // The same mapping as Apply: pivot to the origin, turn, then back out to pivot plus offset.
    return glm::translate(glm::mat4(1.0f), pivot + offset) * glm::mat4_cast(Turn()) *
           glm::translate(glm::mat4(1.0f), -pivot);
}

bool Transform::DrawnShift(PoseShift* shift) const {
    // The nearest body above (or on) this object decides; one that is not between steps, none.
    for (const Transform* t = this; t; t = t->parent_)
        if (t->drawnBy_) return t->drawnBy_->DrawnShift(shift);
    return false;
}

glm::mat4 Transform::DrawnLocalToWorld() const {
    PoseShift shift;
    if (!DrawnShift(&shift)) return LocalToWorld();
    // The shift works in world space, so it goes on the left, after the local-to-world step.
    return shift.Matrix() * LocalToWorld();
}

glm::vec3 Transform::drawnPosition() const {
    PoseShift shift;
    return DrawnShift(&shift) ? shift.Apply(position()) : position();
}

glm::quat Transform::drawnRotation() const {
    PoseShift shift;
    return DrawnShift(&shift) ? shift.Turn() * rotation() : rotation();
}

glm::vec3 Transform::DrawnTransformPoint(const glm::vec3& local) const {
    PoseShift shift;
    return DrawnShift(&shift) ? shift.Apply(TransformPoint(local)) : TransformPoint(local);
}

glm::mat4 Transform::LocalToWorld() const {
    return Current().matrix;
}

glm::vec3 Transform::position() const {
    // Asks the parent directly, since the object's own rotation and scale do not affect its
    // position.
    if (Transform* p = parent()) return p->TransformPoint(localPosition);
    return localPosition;
}

void Transform::SetPosition(const glm::vec3& world) {
    if (Transform* p = parent())
        localPosition = p->InverseTransformPoint(world);
    else
        localPosition = world;
}

glm::quat Transform::rotation() const {
    if (!parent_) return localRotation;
    return Current().worldRotation;
}

void Transform::SetRotation(const glm::quat& world) {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    if (Transform* p = parent())
        localRotation = glm::inverse(p->rotation()) * world;
    else
        localRotation = world;
}

float Transform::yawDegrees() const {
    glm::vec3 f = forward();
    // Ranges from -180 to 180; a forward of (1, 0, 0) gives 90.
    return glm::degrees(std::atan2(f.x, f.z));
}

// Replaces the whole world rotation, so existing pitch and roll are lost.
void Transform::SetYawDegrees(float degrees) {
    SetRotation(YawRotation(degrees));
}

glm::quat Transform::YawRotation(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

const glm::mat4& Transform::WorldToLocal() const {
    const World& w = Current();
    // The inverse is worked out on first request after a rebuild. w refers to world_, so it sees
    // the value stored here.
    if (!w.inverseValid) {
        world_.inverse = glm::inverse(w.matrix);
        world_.inverseValid = true;
    }
    return w.inverse;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
}

// Undoes rotation alone; position and scale are ignored, so the length is kept.
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(rotation()) * world;
}

}  // namespace tw
