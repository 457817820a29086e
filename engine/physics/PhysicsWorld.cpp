#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

// Box2D times every step, island and broad-phase pass with the wall clock for a profile that
// the engine never reads: some thirty clock reads per step, a few percent of a race frame. The
// library calls its timer through the dynamic linker, so these definitions stand in for the
// library's own: b2World::GetProfile reads 0 and a step reads no clock.
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const {
    return 0.0f;
}

namespace tw {

PhysicsWorld::PhysicsWorld() : world_(std::make_unique<b2World>(b2Vec2(0.0f, 0.0f))) {
    world_->SetContactListener(this);
    // Room for a busy step's trigger entries from the start (a pack of karts over a checkpoint),
    // so that a race does not grow the lists in its first laps.
    triggerEvents_.reserve(kTriggerRoom);
    spareEvents_.reserve(kTriggerRoom);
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

void PhysicsWorld::Register(Rigidbody* body) {
    if (std::find(bodies_.begin(), bodies_.end(), body) == bodies_.end()) bodies_.push_back(body);
}
void PhysicsWorld::Unregister(Rigidbody* body) {
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), body), bodies_.end());
}
void PhysicsWorld::Register(Collider* collider) {
    for (const StaticEntry& e : staticColliders_)
        if (e.collider == collider) return;
    staticColliders_.push_back({collider, &collider->transform(), 0});
}
void PhysicsWorld::Unregister(Collider* collider) {
    staticColliders_.erase(std::remove_if(staticColliders_.begin(), staticColliders_.end(),
                                          [&](const StaticEntry& e) { return e.collider == collider; }),
                           staticColliders_.end());
}

void PhysicsWorld::Step(float dt) {
    {
        // Pulling only reads transforms: a parent shared by many colliders is checked once.
        const Transform::SteadyScope steady;
        for (Rigidbody* rb : bodies_) {
            rb->PullTransform();
            rb->StartStep();
        }
        for (StaticEntry& e : staticColliders_) {
            const unsigned long long stamp = e.transform->WorldStamp();
            if (stamp == e.stamp) continue;  // SyncStatic would find it unmoved too
            e.stamp = stamp;
            e.collider->SyncStatic();
        }
    }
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

namespace {
// The components of an object as they stand when a trigger entry reaches it (a callback may add
// more), held on the stack so that telling an object costs no allocation.
class ComponentSnapshot {
  public:
    explicit ComponentSnapshot(const GameObject& object) {
        const auto& list = object.components();
        count_ = list.size();
        if (count_ > kHeld) more_.assign(list.begin() + kHeld, list.end());
        for (size_t i = 0; i < count_ && i < kHeld; ++i) held_[i] = list[i];
    }
    size_t size() const { return count_; }
    Component& operator[](size_t i) const { return i < kHeld ? *held_[i] : *more_[i - kHeld]; }

  private:
    static constexpr size_t kHeld = 24;
    std::array<std::shared_ptr<Component>, kHeld> held_;
    std::vector<std::shared_ptr<Component>> more_;
    size_t count_ = 0;
};

void Notify(GameObject& target, const Handle<Collider>& with) {
    const ComponentSnapshot comps(target);
    for (size_t i = 0; i < comps.size(); ++i) {
        Collider* arg = with.get();
        if (!arg) return;
        Component& c = comps[i];
        if (c.isActiveAndEnabled()) c.OnTriggerEnter(*arg);
    }
}
}  // namespace

void PhysicsWorld::Dispatch() {
    if (triggerEvents_.empty()) return;
    // The entries move to a list of the dispatch's own, so that a callback may tear the world down
    // (load a scene) while they are told; a step run from a callback collects into the spare.
    std::vector<TriggerEvent> events = std::move(triggerEvents_);
    triggerEvents_ = std::move(spareEvents_);
    triggerEvents_.clear();
    const std::weak_ptr<const bool> alive = alive_;
    for (const auto& [triggerHandle, otherHandle] : events) {
        Collider* trigger = triggerHandle.get();
        Collider* other = otherHandle.get();
        if (!trigger || !other) continue;
        if (!alive.expired()) ++triggerEventsDispatched_;
        Handle<GameObject> triggerObject = trigger->gameObject().handle();
        Handle<GameObject> otherBody = other->bodyObject().handle();
        if (GameObject* o = triggerObject.get()) Notify(*o, otherHandle);
        if (GameObject* o = otherBody.get()) Notify(*o, triggerHandle);
    }
    if (alive.expired()) return;
    events.clear();
    if (spareEvents_.capacity() < events.capacity()) spareEvents_ = std::move(events);
}

namespace {
class ClosestRay : public b2RayCastCallback {
  public:
    const Rigidbody* ignore = nullptr;
    bool sceneryOnly = false;
    Collider* hit = nullptr;
    b2Vec2 point{0, 0};
    b2Vec2 normal{0, 0};
    float fraction = 1.0f;

    float ReportFixture(b2Fixture* fixture, const b2Vec2& p, const b2Vec2& n, float f) override {
        if (fixture->IsSensor()) return -1.0f;
        auto* c = reinterpret_cast<Collider*>(fixture->GetUserData().pointer);
        if (!c || (ignore && c->attachedRigidbody() == ignore)) return -1.0f;
        if (sceneryOnly && c->attachedRigidbody()) return -1.0f;
        hit = c;
        point = p;
        normal = n;
        fraction = f;
        return f;
    }
};
}  // namespace

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           RaycastHit* hit, const Rigidbody* ignore) const {
    return Cast(origin, direction, maxDistance, hit, ignore, false);
}

bool PhysicsWorld::RaycastScenery(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                  RaycastHit* hit) const {
    return Cast(origin, direction, maxDistance, hit, nullptr, true);
}

bool PhysicsWorld::Cast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                        RaycastHit* hit, const Rigidbody* ignore, bool sceneryOnly) const {
    glm::vec2 d(direction.x, direction.z);
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (!(len >= 1e-6f) || !(maxDistance > 0.0f) || !std::isfinite(maxDistance)) return false;
    d /= len;
    ClosestRay cb;
    cb.ignore = ignore;
    cb.sceneryOnly = sceneryOnly;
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
