/*
 * Turns the object about the vertical from touch drags and eases it back when no touch is active.
 * LateUpdate reads the touches and sets the flag that lets Update ease, so the two never turn it
 * under the same flag value.
 */
#include "frontend/rotate_object.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"

void rotate_object::OnEnable() {
    transform().localRotation = tw::Transform::YawRotation(90.0f);
}

float rotate_object::LocalYaw() const {
    const glm::vec3 f = transform().localRotation * glm::vec3(0.0f, 0.0f, 1.0f);
    const float yaw = glm::degrees(std::atan2(f.x, f.z));
    return yaw < 0.0f ? yaw + 360.0f : yaw;
}

void rotate_object::Update() {
    if (!rotation_state_bool) return;
    const float a = LocalYaw();
    // Picks the shorter way round, within -180 to 180. From 350, 147.07 - 350 = -202.93 becomes
    // 157.07, so the turn goes forward through 360.
    float d = std::fmod(kRestYaw - a, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    const float t = std::clamp(tw::Time::timeScale * kEaseShare, 0.0f, 1.0f);
    transform().localRotation = tw::Transform::YawRotation(a + d * t);
}

void rotate_object::LateUpdate() {
    int active = 0;
    for (const tw::Touch& touch : tw::Input::touches()) {
        if (touch.phase == tw::TouchPhase::Ended || touch.phase == tw::TouchPhase::Canceled) continue;
        ++active;
        // With several fingers down, the last active one in the list drags.
        tempIndex = touch.fingerId;
    }
    if (active == 0) {
        rotation_state_bool = true;
        return;
    }
    rotation_state_bool = false;
    float dx = 0.0f;
    for (const tw::Touch& touch : tw::Input::touches())
        if (touch.fingerId == tempIndex) dx = touch.deltaPosition.x;
    // About the world's up axis through the object's own position: only its rotation changes.
    const float degrees = -(dx / 10.0f) * rotSpeed;
    // A 50-unit drag at rotSpeed 1 turns it by -5 degrees.
    transform().SetRotation(tw::Transform::YawRotation(degrees) * transform().rotation());
}
