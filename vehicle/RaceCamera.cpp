#include "vehicle/RaceCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "vehicle/CarController.h"

namespace tw {
namespace {
float Damp(float rate, float dt) {
    return std::clamp(rate * dt, 0.0f, 1.0f);
}

float LerpAngle(float from, float to, float t) {
    const float delta = std::remainder(to - from, 360.0f);
    return from + delta * t;
}
}  // namespace

void RaceCamera::SetTarget(GameObject* t) {
    target = t ? t->handle() : Handle<GameObject>();
    snap_ = true;
}

void RaceCamera::SetViewMode(ViewMode m) {
    if (m != viewMode) snap_ = true;
    viewMode = m;
}

void RaceCamera::LookAt(const glm::vec3& eye, const glm::vec3& at) {
    transform().SetPosition(eye);
    glm::vec3 dir = at - eye;
    if (glm::length(dir) < 1e-4f) return;
    dir = glm::normalize(dir);
    // Looking straight down leaves no horizontal heading: keep the one we have.
    if (std::abs(dir.y) > 0.999f) return;
    transform().SetRotation(glm::quatLookAtLH(dir, glm::vec3(0, 1, 0)));
}

void RaceCamera::LateUpdate() {
    GameObject* t = target.get();
    if (t != lastTarget_) snap_ = true;
    lastTarget_ = t;
    if (!t) return;
    const float dt = Time::deltaTime;
    const glm::vec3 at = t->transform.position();
    const float targetYaw = t->transform.yawDegrees();
    switch (viewMode) {
        case ViewMode::Chase:
            Chase(at, targetYaw, dt);
            break;
        case ViewMode::Top:
            Top(at, targetYaw);
            break;
        case ViewMode::Cinematic:
            Cinematic(at, dt);
            break;
    }
    snap_ = false;
}

void RaceCamera::Chase(const glm::vec3& at, float targetYaw, float dt) {
    const float wantedHeight = at.y + height;
    if (snap_) {
        yaw_ = targetYaw;
        eyeHeight_ = wantedHeight;
    } else {
        yaw_ = LerpAngle(yaw_, targetYaw, Damp(rotationDamping, dt));
        eyeHeight_ = glm::mix(eyeHeight_, wantedHeight, Damp(heightDamping, dt));
    }
    const glm::vec3 ahead = Transform::YawRotation(yaw_) * glm::vec3(0, 0, 1);
    glm::vec3 eye = at - ahead * distance;
    eye.y = eyeHeight_;
    // Aim past the kart rather than at its middle: the far view keeps it low in the picture, and
    // the near view (a driver's-eye distance) looks down the road instead of into the seat.
    LookAt(eye, at + glm::vec3(0.0f, lookHeight, 0.0f) + ahead * std::max(0.0f, lookAhead - distance));

    if (Camera* cam = GetComponent<Camera>()) {
        float kmh = 0.0f;
        if (GameObject* t = target.get())
            if (CarController* car = t->GetComponent<CarController>()) kmh = car->speed();
        const float wanted = minimumFov + std::min(maximumFovGain, kmh * fovPerKmh);
        cam->fieldOfView = snap_ ? wanted : glm::mix(cam->fieldOfView, wanted, Damp(2.0f, dt));
    }
}

void RaceCamera::Top(const glm::vec3& at, float targetYaw) {
    transform().SetPosition(at + glm::vec3(0.0f, topHeight, 0.0f));
    // Straight down, with the target's heading at the top of the screen.
    transform().SetRotation(Transform::YawRotation(targetYaw) *
                            glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
}

void RaceCamera::Cinematic(const glm::vec3& at, float dt) {
    if (snap_) {
        const glm::vec3 off = transform().position() - at;
        orbit_ = std::abs(off.x) + std::abs(off.z) > 1e-3f ? glm::degrees(std::atan2(off.x, off.z)) : 0.0f;
    } else {
        orbit_ = std::fmod(orbit_ + cinematicDegreesPerSecond * dt, 360.0f);
    }
    const float a = glm::radians(orbit_);
    const glm::vec3 eye =
        at + glm::vec3(std::sin(a) * cinematicRadius, cinematicHeight, std::cos(a) * cinematicRadius);
    LookAt(eye, at + glm::vec3(0.0f, 0.4f, 0.0f));
}

}  // namespace tw
