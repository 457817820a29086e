/*
 * Advances a gravity-free Box2D world and carries the results back to game objects. Each step
 * reads transforms into bodies, simulates, writes poses back and only then tells components about
 * trigger entries. Box2D reports contacts while its world is locked, so BeginContact merely queues
 * handle pairs and Dispatch delivers them afterwards, when callbacks may change bodies. Fixture
 * user data links a Box2D fixture to its Collider, for contacts and ray casts alike.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace tw {

PhysicsWorld::PhysicsWorld() : world_(std::make_unique<b2World>(b2Vec2(0.0f, 0.0f))) {
    world_->SetContactListener(this);
    b2BodyDef def;
    def.type = b2_staticBody;
    anchor_ = world_->CreateBody(&def);
}

PhysicsWorld::~PhysicsWorld() {
    world_->SetContactListener(nullptr);
}

// A yaw of 90 degrees gives about -1.571 radians; Rigidbody also uses this pair for yaw rates.
float PhysicsWorld::YawToAngle(float yawDegrees) {
    return -yawDegrees * b2_pi / 180.0f;
}
float PhysicsWorld::AngleToYaw(float angleRadians) {
    return -angleRadians * 180.0f / b2_pi;
}

// A second registration is ignored, or the body would be pulled and pushed twice per step.
void PhysicsWorld::Register(Rigidbody* body) {
    if (std::find(bodies_.begin(), bodies_.end(), body) == bodies_.end()) bodies_.push_back(body);
}
void PhysicsWorld::Unregister(Rigidbody* body) {
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), body), bodies_.end());
}
void PhysicsWorld::Register(Collider* collider) {
    if (std::find(staticColliders_.begin(), staticColliders_.end(), collider) == staticColliders_.end())
        staticColliders_.push_back(collider);
}
void PhysicsWorld::Unregister(Collider* collider) {
    staticColliders_.erase(std::remove(staticColliders_.begin(), staticColliders_.end(), collider),
                           staticColliders_.end());
}

void PhysicsWorld::Step(float dt) {
    for (Rigidbody* rb : bodies_) rb->PullTransform();
    for (Collider* c : staticColliders_) c->SyncStatic();
    world_->Step(dt, 8, 3);
    for (Rigidbody* rb : bodies_) rb->PushTransform();
    Dispatch();
}

void PhysicsWorld::BeginContact(b2Contact* contact) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    if (!a->IsSensor() && !b->IsSensor()) return;
    auto* ca = reinterpret_cast<Collider*>(a->GetUserData().pointer);
    auto* cb = reinterpret_cast<Collider*>(b->GetUserData().pointer);
    if (!ca || !cb) return;
    // If both fixtures are sensors, A takes the trigger's place; the one entry still notifies both
    // sides.
    if (a->IsSensor())
        triggerEvents_.emplace_back(ca->HandleAs<Collider>(), cb->HandleAs<Collider>());
    else
        triggerEvents_.emplace_back(cb->HandleAs<Collider>(), ca->HandleAs<Collider>());
}

void PhysicsWorld::Dispatch() {
    auto events = std::move(triggerEvents_);
    triggerEvents_.clear();
    for (auto& [triggerHandle, otherHandle] : events) {
        Collider* trigger = triggerHandle.get();
        Collider* other = otherHandle.get();
        if (!trigger || !other) continue;
        ++triggerEventsDispatched_;
        auto notify = [](GameObject& target, Handle<Collider> with) {
            auto comps = target.components();
            for (auto& c : comps) {
                // An earlier callback may have destroyed the collider, so the handle is resolved
                // again for each component.
                Collider* arg = with.get();
                if (!arg) return;
                if (c->isActiveAndEnabled()) c->OnTriggerEnter(*arg);
            }
        };
        // Both handles are taken before the first notify, whose callbacks may destroy either
        // object and leave the raw pointers dangling.
        Handle<GameObject> triggerObject = trigger->gameObject().handle();
        Handle<GameObject> otherBody = other->bodyObject().handle();
        if (GameObject* o = triggerObject.get()) notify(*o, otherHandle);
        if (GameObject* o = otherBody.get()) notify(*o, triggerHandle);
    }
}

namespace {
class ClosestRay : public b2RayCastCallback {
  public:
    const Rigidbody* ignore = nullptr;
    Collider* hit = nullptr;
    b2Vec2 point{0, 0};
    b2Vec2 normal{0, 0};
    float fraction = 1.0f;

    // Box2D reports fixtures in no fixed order. Returning -1 skips one; returning f cuts the ray
    // there, so a later report can only be nearer and the last one stored is the closest.
    float ReportFixture(b2Fixture* fixture, const b2Vec2& p, const b2Vec2& n, float f) override {
        if (fixture->IsSensor()) return -1.0f;
        auto* c = reinterpret_cast<Collider*>(fixture->GetUserData().pointer);
        if (!c || (ignore && c->attachedRigidbody() == ignore)) return -1.0f;
        hit = c;
        point = p;
        normal = n;
        fraction = f;
        return f;
    }
};
}  // namespace

// Height is ignored: direction (3, 5, 4) flattens to (0.6, 0.8), and with maxDistance 10 a hit at
// fraction 0.25 is 2.5 away along the ground. A vertical direction returns false, and on false hit
// is left untouched.
bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           RaycastHit* hit, const Rigidbody* ignore) const {
    glm::vec2 d(direction.x, direction.z);
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (len < 1e-6f || maxDistance <= 0.0f) return false;
    d /= len;
    ClosestRay cb;
    cb.ignore = ignore;
    const b2Vec2 p1 = ToB2(origin);
    const b2Vec2 p2(p1.x + d.x * maxDistance, p1.y + d.y * maxDistance);
    world_->RayCast(&cb, p1, p2);
    if (!cb.hit) return false;
    if (hit) {
        hit->collider = cb.hit;
        hit->point = FromB2(cb.point, origin.y);
        hit->normal = FromB2(cb.normal);
        hit->distance = cb.fraction * maxDistance;
    }
    return true;
}

}  // namespace tw
