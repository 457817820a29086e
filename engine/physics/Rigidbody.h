#pragma once
#include <box2d/box2d.h>

#include <vector>

#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/Transform.h"

namespace tw {

class Collider;

// A simulated body in the ground plane. Kinematic bodies follow their transform; dynamic ones
// move their transform, to the exact pose of each physics step, which is what game logic reads.
// What is drawn of a dynamic body (and of everything under it) sits between its last two steps
// instead, by how far the frame's clock is into the next step (Transform::DrawnLocalToWorld), so
// that it moves on every frame when frames and steps do not come at the same rate. A body whose
// transform was written after the step (put somewhere else) is drawn where it was put, and its
// next step starts from there: a teleport is never smeared across the picture.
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

    // Called by the physics world around each step: pull, start, (step), push.
    void PullTransform();
    void StartStep();
    void PushTransform();

    // The shift from the simulated pose to the drawn one this frame; false when it is drawn where
    // it is (kinematic, not stepped yet, or moved since its last step).
    bool DrawnShift(PoseShift* shift) const;

  private:
    friend class Collider;
    void ApplyMass();

    b2Body* body_ = nullptr;
    bool kinematic_ = false;
    b2Vec2 lastPosition_{0, 0};
    float lastAngle_ = 0.0f;
    // Where the last step started from, and the transform as that step left it: one that differs
    // from it has been put elsewhere since. Not valid before a step, nor while kinematic.
    struct Stepped {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        const Transform* parent = nullptr;
        unsigned long long parentStamp = 0;
    };
    bool WrittenSinceStep() const;
    b2Vec2 stepFrom_{0, 0};
    float stepFromAngle_ = 0.0f;
    Stepped stepped_;
    bool steppedValid_ = false;
    unsigned steps_ = 0;
    // The drawn shift last worked out: every part of a kart asks for it each frame.
    struct ShiftCache {
        int64_t frame = -1;
        unsigned step = 0;
        float fraction = -1.0f;
        bool any = false;
        PoseShift shift;
    };
    mutable ShiftCache cache_;
    std::vector<Collider*> colliders_;
};

}  // namespace tw
