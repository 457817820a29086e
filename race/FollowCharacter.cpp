#include "race/FollowCharacter.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/euler_angles.hpp>

namespace {
// Euler angles in the order yaw (y), pitch (x), roll (z), as an editor shows them.
glm::vec3 EulerOf(const glm::quat& q) {
    float yaw = 0, pitch = 0, roll = 0;
    glm::extractEulerAngleYXZ(glm::mat4_cast(q), yaw, pitch, roll);
    return {pitch, yaw, roll};
}

glm::quat FromEuler(const glm::vec3& e) {
    return glm::quat_cast(glm::eulerAngleYXZ(e.y, e.x, e.z));
}
}  // namespace

void FollowCharacter::LateUpdate() {
    tw::GameObject* target = MainTarget.get();
    if (!target) return;
    // Where the target is drawn, so that it holds still in this camera's picture.
    const glm::vec3 to = target->transform.drawnPosition();
    const glm::vec3 own = transform().position();
    transform().SetPosition({to.x, own.y, to.z});
    // Only the heading is ever replaced, so the object's own pitch and roll stay what they were:
    // read them once. Reading them back every frame drifts for a camera looking straight down,
    // where the angles of a rotation are not unique.
    if (!ownAnglesRead_) {
        const glm::vec3 mine = EulerOf(transform().rotation());
        ownPitch_ = mine.x;
        ownRoll_ = mine.z;
        ownAnglesRead_ = true;
    }
    const glm::vec3 theirs = EulerOf(target->transform.drawnRotation());
    transform().SetRotation(FromEuler({ownPitch_, theirs.y, ownRoll_}));
}
