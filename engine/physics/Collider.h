#pragma once
#include <box2d/box2d.h>

#include <vector>

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace tw {

class Rigidbody;

// Base of the shapes. A collider joins the rigid body on its object or nearest ancestor; with none
// it is static. Triggers report entries and do not push.
class Collider : public Component {
  public:
    bool isTrigger = false;
    float friction = 0.3f;
    float restitution = 0.2f;
    float density = 1.0f;

    Rigidbody* attachedRigidbody() const { return rigidbody_; }
    // The object whose components hear about contacts of this collider's body.
    GameObject& bodyObject() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Re-creates the shape (after changing its fields at run time).
    void Refresh();

    // Called by the physics world: static colliders follow moved transforms.
    void SyncStatic();
    void DetachFromBody();
    void Attach();

  protected:
    virtual void BuildShapes(b2Body* body, const b2Transform& toBody, std::vector<b2Fixture*>& out) = 0;
    b2FixtureDef BaseDef() const;

  private:
    friend class Rigidbody;
    void ReleaseFixtures();

    Rigidbody* rigidbody_ = nullptr;
    b2Body* ownBody_ = nullptr;
    std::vector<b2Fixture*> fixtures_;
    b2Vec2 lastPosition_{0, 0};
    float lastAngle_ = 0.0f;
    unsigned long long syncedStamp_ = 0;  // world pose stamp at the last sync
};

// A box with centre and size in the object's local space (y is ignored by the ground plane).
class BoxCollider : public Collider {
  public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

  protected:
    void BuildShapes(b2Body* body, const b2Transform& toBody, std::vector<b2Fixture*>& out) override;
};

// A circle in the ground plane.
class CircleCollider : public Collider {
  public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;

  protected:
    void BuildShapes(b2Body* body, const b2Transform& toBody, std::vector<b2Fixture*>& out) override;
};

// A static wall along a polyline in the object's local ground plane (x, z).
class WallCollider : public Collider {
  public:
    enum class Side { KeepInside, KeepOutside, TwoSided };
    std::vector<glm::vec2> points;  // (x, z)
    bool loop = true;
    // Box2D chain loops block from one side only; the wall winds itself so that KeepInside holds
    // bodies within the loop and KeepOutside holds them out of it.
    Side side = Side::TwoSided;

  protected:
    void BuildShapes(b2Body* body, const b2Transform& toBody, std::vector<b2Fixture*>& out) override;
};

}  // namespace tw
