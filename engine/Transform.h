#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tw {

class GameObject;
class Rigidbody;

// A rigid move of drawn poses away from simulated ones: a point p is drawn at
// pivot + offset + Turn() * (p - pivot), Turn() being a turn of yawDegrees about the y axis.
struct PoseShift {
    glm::vec3 pivot{0.0f};
    glm::vec3 offset{0.0f};
    float yawDegrees = 0.0f;

    glm::quat Turn() const;
    glm::vec3 Apply(const glm::vec3& p) const;
    glm::mat4 Matrix() const;
};

// Position, rotation and scale of an object relative to its parent. y is up; the ground plane is (x, z).
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const { return parent_; }

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    glm::mat4 LocalToWorld() const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    // Heading about the y axis in degrees: 0 faces +z, 90 faces +x.
    float yawDegrees() const;
    void SetYawDegrees(float degrees);
    static glm::quat YawRotation(float degrees);

    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    // The matrix InverseTransformPoint applies, for a caller mapping many points at once.
    const glm::mat4& WorldToLocal() const;
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;
    // Where the object is drawn this frame. Under a simulated body (Rigidbody) that is between the
    // body's last two physics steps, by Time::fixedStepFraction, and the whole subtree moves with
    // it; elsewhere it is the pose above. Game logic reads the pose above, the exact simulated one;
    // only what draws the world (renderer, cameras, labels) reads these.
    glm::mat4 DrawnLocalToWorld() const;
    glm::vec3 drawnPosition() const;
    glm::quat drawnRotation() const;
    glm::vec3 DrawnTransformPoint(const glm::vec3& local) const;
    // The shift from the simulated world pose to the drawn one; false when there is none.
    bool DrawnShift(PoseShift* shift) const;

    // Changes whenever the world pose may have changed (a new number each time it is worked out).
    unsigned long long WorldStamp() const { return Current().stamp; }

    // While one lives, the caller promises that no transform is written: a pose checked once in
    // it is taken as it stands, so objects under one parent check that parent once, not each.
    class SteadyScope {
      public:
        SteadyScope();
        ~SteadyScope();
        SteadyScope(const SteadyScope&) = delete;
        SteadyScope& operator=(const SteadyScope&) = delete;
    };

  private:
    friend class GameObject;
    friend class Scene;
    friend class Rigidbody;
    // The world pose last worked out, with the local values and the parent's pose it came from.
    // Fields are written freely, so a read compares what it was built from (bit for bit) instead
    // of relying on a dirty flag; a match gives back exactly what building it again would.
    struct World {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        const Transform* parent = nullptr;
        unsigned long long parentStamp = 0;
        unsigned long long stamp = 0;       // 0 until first built; new for every build
        unsigned long long steadyPass = 0;  // the steady scope in which it was last checked
        glm::mat4 matrix{1.0f};
        glm::quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::mat4 inverse{1.0f};
        bool inverseValid = false;
    };
    const World& Current() const;

    GameObject* owner_;
    Transform* parent_ = nullptr;         // the parent object's transform, set with the object's parent
    const Rigidbody* drawnBy_ = nullptr;  // the enabled body on this object, which says where it is drawn
    mutable World world_;
};

}  // namespace tw
