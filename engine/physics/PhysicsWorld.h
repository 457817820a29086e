#pragma once
#include <box2d/box2d.h>

#include <memory>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Handle.h"

namespace tw {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

// The ground-plane simulation of one scene: world x maps to Box2D x, world z to Box2D y, and a yaw
// of psi degrees (clockwise seen from above) to a body angle of -psi.
class PhysicsWorld : private b2ContactListener {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    b2World& world() { return *world_; }
    // A body without fixtures, for joints that must not silence contacts with the scenery.
    b2Body* anchorBody() { return anchor_; }

    // Pulls moved transforms into the bodies, steps, writes dynamic bodies back and reports
    // trigger entries in the order the step found them.
    void Step(float dt);

    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit* hit,
                 const Rigidbody* ignore = nullptr) const;
    // The same, seeing only the scenery: colliders on no body of their own (walls, barriers),
    // looking through every body.
    bool RaycastScenery(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                        RaycastHit* hit) const;

    static b2Vec2 ToB2(const glm::vec3& p) { return {p.x, p.z}; }
    static glm::vec3 FromB2(const b2Vec2& p, float y = 0.0f) { return {p.x, y, p.y}; }
    static float YawToAngle(float yawDegrees);
    static float AngleToYaw(float angleRadians);

    void Register(Rigidbody* body);
    void Unregister(Rigidbody* body);
    void Register(Collider* collider);
    void Unregister(Collider* collider);

    int triggerEventsDispatched() const { return triggerEventsDispatched_; }

  private:
    using TriggerEvent = std::pair<Handle<Collider>, Handle<Collider>>;
    static constexpr size_t kTriggerRoom = 64;
    void BeginContact(b2Contact* contact) override;
    void Dispatch();
    bool Cast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit* hit,
              const Rigidbody* ignore, bool sceneryOnly) const;

    std::unique_ptr<b2World> world_;
    b2Body* anchor_ = nullptr;
    std::vector<Rigidbody*> bodies_;
    // Static colliders with their transforms and the world pose stamp each was last pulled at,
    // side by side, so that the unmoved ones (nearly all) are passed over without reading them.
    struct StaticEntry {
        Collider* collider;
        const Transform* transform;
        unsigned long long stamp;
    };
    std::vector<StaticEntry> staticColliders_;
    std::vector<TriggerEvent> triggerEvents_;  // found by the step under way
    std::vector<TriggerEvent> spareEvents_;    // the list dispatched last, emptied, kept for its room
    // Expires with the world: a dispatch learns from it that a callback tore the world down.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    int triggerEventsDispatched_ = 0;
};

}  // namespace tw
