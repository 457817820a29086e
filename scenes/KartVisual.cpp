#include "scenes/KartVisual.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "scenes/KartMeshes.h"
#include "vehicle/CarController.h"

// Searches the parents only while the handle is empty, and gives null if there is no controller
// there.
tw::CarController* KartVisual::Car() {
    if (tw::CarController* c = car_.get()) return c;
    tw::CarController* c = gameObject().GetComponentInParent<tw::CarController>();
    if (c) car_ = c->HandleAs<tw::CarController>();
    return c;
}

// A camera drawing into a texture is passed over, so the minimap or a mirror cannot hide the
// driver.
const tw::Camera* KartVisual::ScreenCamera() {
    if (const tw::Camera* c = camera_.get(); c && c->isActiveAndEnabled()) return c;
    for (tw::Camera* c : gameObject().scene().FindObjectsOfType<tw::Camera>())
        if (c->enabled() && c->targetTexture.empty()) {
            camera_ = c->HandleAs<tw::Camera>();
            return c;
        }
    return nullptr;
}

bool KartVisual::FarFromSeat(const glm::vec3& eye) const {
    // On a kart at the top of the hierarchy, both unscaled and turned by unit rotations, the head
    // is no farther from the kart's own position than the body's offset and the head's together.
    // Well beyond that (with room for rounding) the head cannot be within reach of the eye, and the
    // body's own world pose need not be worked out.
    const tw::Transform& body = transform();
    const tw::Transform* kart = body.parent();
    auto unit = [](const glm::quat& q) { return std::abs(glm::dot(q, q) - 1.0f) < 1e-3f; };
    if (!kart || kart->parent() || body.localScale != glm::vec3(1.0f) ||
        kart->localScale != glm::vec3(1.0f) || !unit(body.localRotation) || !unit(kart->localRotation))
        return false;
    const float reach = glm::length(body.localPosition) + glm::length(driverHead);
    return glm::distance(eye, kart->localPosition) > reach + hideDriverWithin + 0.5f;
}

void KartVisual::MakeMeshes() {
    if (meshesMade_) return;
    meshesMade_ = true;
    using Mesh = std::shared_ptr<const tw::MeshData>;
    if (tw::MeshRenderer* r = look.body.get())
        r->mesh = std::make_shared<const tw::MeshData>(KartMeshes::Body(look.colour));
    if (tw::MeshRenderer* r = driver.get())
        r->mesh = std::make_shared<const tw::MeshData>(KartMeshes::Driver(look.suit));
    const Mesh front =
        std::make_shared<const tw::MeshData>(KartMeshes::Wheel(KartMeshes::kFrontWheelRadius, 0.2f));
    const Mesh rear =
        std::make_shared<const tw::MeshData>(KartMeshes::Wheel(KartMeshes::kRearWheelRadius, 0.26f));
    for (int i = 0; i < 4; ++i)
        if (tw::GameObject* wheel = wheels[static_cast<size_t>(i)].get())
            if (auto* r = wheel->GetComponent<tw::MeshRenderer>())
                r->mesh = i == FrontLeft || i == FrontRight ? front : rear;
    if (tw::MeshRenderer* r = look.shadow.get())
        r->mesh = std::make_shared<const tw::MeshData>(KartMeshes::Shadow());
    if (tw::MeshRenderer* r = look.marker.get())
        r->mesh = std::make_shared<const tw::MeshData>(KartMeshes::Marker(look.colour, look.player));
}

void KartVisual::LateUpdate() {
    // After every update of the frame, and before the renderer draws it.
    if (!meshesMade_ && tw::Engine::renderer()) MakeMeshes();
    if (tw::MeshRenderer* seated = driver.get()) {
        const tw::Camera* eye = ScreenCamera();
        bool inSeat = false;
        if (eye) {
            const glm::vec3 at = eye->transform().position();
            inSeat = !FarFromSeat(at) &&
                     glm::distance(at, transform().DrawnTransformPoint(driverHead)) < hideDriverWithin;
        }
        if (seated->enabled() == inSeat) seated->SetEnabled(!inSeat);
    }
    const tw::CarController* car = Car();
    if (!car) return;
    const float travelled = car->forwardSpeed() * tw::Time::deltaTime;  // metres, signed
    // Kept within a turn so the angle never grows large enough to lose precision.
    frontSpin_ = std::fmod(frontSpin_ + glm::degrees(travelled / std::max(0.05f, frontRadius)), 360.0f);
    rearSpin_ = std::fmod(rearSpin_ + glm::degrees(travelled / std::max(0.05f, rearRadius)), 360.0f);
    const float steer = std::clamp(car->steerInput, -1.0f, 1.0f) * maxSteerDegrees;
    // Both wheels of a pair turn alike, so each pair's turn is worked out once.
    const glm::quat front =
        tw::Transform::YawRotation(steer) * glm::angleAxis(glm::radians(frontSpin_), glm::vec3(1, 0, 0));
    const glm::quat rear =
        glm::quat(1, 0, 0, 0) * glm::angleAxis(glm::radians(rearSpin_), glm::vec3(1, 0, 0));
    for (int i = 0; i < 4; ++i)
        if (tw::GameObject* wheel = wheels[static_cast<size_t>(i)].get())
            wheel->transform.localRotation = i == FrontLeft || i == FrontRight ? front : rear;
}
