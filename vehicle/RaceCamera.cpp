#include "vehicle/RaceCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/Device.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "vehicle/CarController.h"
#include "vehicle/KartRescue.h"

namespace tw {
namespace {
constexpr float kWidestFov = 140.0f;

float Damp(float rate, float dt) {
    return std::clamp(rate * dt, 0.0f, 1.0f);
}

// The nearest fixed, solid fixture along a ray.
class FixedObstacleRay : public b2RayCastCallback {
  public:
    float fraction = 1.0f;
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float f) override {
        if (fixture->IsSensor() || fixture->GetBody()->GetType() != b2_staticBody) return -1.0f;
        fraction = std::min(fraction, f);
        return f;
    }
};

// Height over width of the camera's picture on the screen, at least 1: how much taller than wide.
float Tallness(const Camera& cam) {
    const float w = static_cast<float>(Device::screenWidth()) * cam.viewportRect.z;
    const float h = static_cast<float>(Device::screenHeight()) * cam.viewportRect.w;
    return w > 0.0f && h > w ? h / w : 1.0f;
}

// The camera's field of view is the picture's height. On a screen taller than wide that would
// leave a narrow strip of road, so there the wanted angle spans the width and the height gets what
// the screen's shape gives it.
float WidthFitted(float degrees, float tallness) {
    if (tallness <= 1.0f) return degrees;
    const float tall = 2.0f * std::atan(std::tan(glm::radians(degrees) * 0.5f) * tallness);
    return std::min(glm::degrees(tall), kWidestFov);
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
    if (t != lastTarget_) {
        snap_ = true;
        KartRescue* rescue = t ? t->GetComponent<KartRescue>() : nullptr;
        rescue_ = rescue ? rescue->HandleAs<KartRescue>() : Handle<KartRescue>();
        rescuesSeen_ = rescue ? rescue->rescues() : 0;
    }
    lastTarget_ = t;
    if (!t) return;
    // A rescue puts the kart down elsewhere, under a full cover: cut to it there.
    if (const KartRescue* rescue = rescue_.get(); rescue && rescue->rescues() != rescuesSeen_) {
        rescuesSeen_ = rescue->rescues();
        snap_ = true;
    }
    // The kart as it is drawn this frame, between its last two physics steps: it moves on every
    // frame, and the camera eases by the frame's time with it, so the two move together.
    const float dt = Time::deltaTime;
    const Transform& kart = t->transform;
    PoseShift shift;
    const bool shifted = kart.DrawnShift(&shift);
    const glm::vec3 at = shifted ? shift.Apply(kart.position()) : kart.position();
    const glm::vec3 facing =
        (shifted ? shift.Turn() * kart.rotation() : kart.rotation()) * glm::vec3(0, 0, 1);
    const float targetYaw = glm::degrees(std::atan2(facing.x, facing.z));
    switch (viewMode) {
        case ViewMode::Chase: {
            const glm::vec3 mounted = kart.TransformPoint(mount);
            Chase(shifted ? shift.Apply(mounted) : mounted, targetYaw, dt);
            break;
        }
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
    glm::vec3 eye = at - ahead * Reach(at, -ahead, distance, dt);
    eye.y = eyeHeight_;
    Camera* cam = GetComponent<Camera>();
    const float tallness = cam ? Tallness(*cam) : 1.0f;
    if (cam) {
        float kmh = 0.0f;
        if (GameObject* t = target.get())
            if (CarController* car = t->GetComponent<CarController>()) kmh = car->speed();
        const float wanted = WidthFitted(minimumFov + std::min(maximumFovGain, kmh * fovPerKmh), tallness);
        cam->fieldOfView = snap_ ? wanted : glm::mix(cam->fieldOfView, wanted, Damp(2.0f, dt));
    }
    // Aim past the kart rather than at its middle: the far view keeps it low in the picture, and
    // the near view (a driver's-eye distance) looks down the road instead of into the seat.
    LookAt(eye, at + glm::vec3(0.0f, lookHeight, 0.0f) + ahead * std::max(0.0f, lookAhead - distance));
    // The extra height a tall screen gives goes above the road: the view tilts up by it, so the
    // picture's lower edge, and with it how much of the kart shows, stays where a wide screen has it.
    if (cam && tallness > 1.0f) {
        const float half = glm::radians(cam->fieldOfView) * 0.5f;
        const float wideHalf = std::atan(std::tan(half) / tallness);
        transform().SetRotation(transform().rotation() *
                                glm::angleAxis(wideHalf - half, glm::vec3(1.0f, 0.0f, 0.0f)));
    }
}

float RaceCamera::Reach(const glm::vec3& from, const glm::vec3& way, float wanted, float dt) {
    // Nothing solid may stand between the kart and the camera: move in in front of it at once,
    // then ease back out once the way is clear.
    const float full = std::max(0.0f, wanted);
    const float clear = ClearDistance(from, from + way * (full + wallClearance));
    const float allowed = std::clamp(clear - wallClearance, std::min(full, 0.3f), full);
    if (snap_ || reach_ < 0.0f || allowed < reach_)
        reach_ = allowed;
    else
        reach_ = std::min(allowed, reach_ + (full - reach_) * Damp(pullOutRate, dt) + 0.02f * dt);
    return reach_;
}

float RaceCamera::ClearDistance(const glm::vec3& from, const glm::vec3& to) const {
    const float length = glm::length(glm::vec2(to.x - from.x, to.z - from.z));
    if (length < 1e-4f) return length;
    FixedObstacleRay ray;
    gameObject().scene().physics().world().RayCast(&ray, PhysicsWorld::ToB2(from), PhysicsWorld::ToB2(to));
    return ray.fraction * length;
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
    const glm::vec3 way(std::sin(a), 0.0f, std::cos(a));
    const glm::vec3 eye =
        at + way * Reach(at, way, cinematicRadius, dt) + glm::vec3(0.0f, cinematicHeight, 0.0f);
    LookAt(eye, at + glm::vec3(0.0f, 0.4f, 0.0f));
    if (Camera* cam = GetComponent<Camera>()) cam->fieldOfView = WidthFitted(cinematicFov, Tallness(*cam));
}

}  // namespace tw
