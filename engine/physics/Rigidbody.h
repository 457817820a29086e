#pragma once
#include <box2d/box2d.h>

#include <vector>

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace tw {

class Collider;

// A simulated body in the ground plane. Kinematic bodies follow their transform; dynamic ones
// move their transform.
class Rigidbody : public Component {
  public:
    float mass = 1.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    bool fixedRotation = false;
    bool isBullet = false;

    bool isKinematic() const { return kinematic_; }
    void SetKinematic(bool kinematic);

    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    // Yaw rate in degrees per second (positive turns from +z towards +x).
    float yawRate() const;
    void SetYawRate(float degreesPerSecond);
    void AddForce(const glm::vec3& force);
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint);
    void AddImpulse(const glm::vec3& impulse);
    void AddYawTorque(float torque);
    glm::vec3 PointVelocity(const glm::vec3& worldPoint) const;

    b2Body* body() const { return body_; }
    b2Body* EnsureBody();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Called by the physics world around each step.
    void PullTransform();
    void PushTransform();

  private:
    friend class Collider;
    void ApplyMass();

    b2Body* body_ = nullptr;
    bool kinematic_ = false;
    b2Vec2 lastPosition_{0, 0};
    float lastAngle_ = 0.0f;
    std::vector<Collider*> colliders_;
};

}  // namespace tw
