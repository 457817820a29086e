#pragma once
#include <glm/glm.hpp>

#include "engine/Component.h"

namespace tw {

class KartRescue;

// On the object that carries the scene's main Camera: places it relative to the target kart after
// everything has moved. Chase follows behind and above, Top looks straight down from high up,
// Cinematic circles the target slowly at a low angle. Chase and Cinematic come in front of any
// wall between them and the target. A rescue of the target (KartRescue) cuts to where it is put.
class RaceCamera : public Component {
  public:
    enum class ViewMode { Chase, Top, Cinematic };
    ViewMode viewMode = ViewMode::Chase;
    Handle<GameObject> target;
    float height = 1.4f, distance = 4.9f, rotationDamping = 2.0f, heightDamping = 2.0f, minimumFov = 50.0f;
    // The chase view aims at a point lookHeight above the kart and lookAhead metres in front of the
    // camera's own position.
    float lookHeight = 0.5f;
    float lookAhead = 6.0f;
    // The point on the target, in the target's own frame, that the chase view's height and
    // distance are measured from and that it looks past: the kart's origin for a view from behind,
    // a point in the cockpit for a view from the driver's seat.
    glm::vec3 mount{0.0f};
    // How much the chase view widens with speed: degrees per km/h, up to maximumFovGain. The
    // angles are the picture's height, or its width on a screen taller than wide.
    float fovPerKmh = 0.12f;
    float maximumFovGain = 20.0f;
    // The chase view keeps this far (m) in front of a wall or tyre stack between it and the kart,
    // moving in at once and easing back out at pullOutRate (1/s).
    float wallClearance = 0.6f;
    float pullOutRate = 1.5f;
    float topHeight = 45.0f;
    float cinematicRadius = 9.0f;
    float cinematicHeight = 1.2f;
    float cinematicDegreesPerSecond = 12.0f;
    float cinematicFov = 40.0f;

    void SetTarget(GameObject* t);
    void SetViewMode(ViewMode m);
    // The next frame places the camera afresh instead of easing it from where it was: a change of
    // view cuts to the new one rather than gliding through the kart.
    void Cut() { snap_ = true; }

    // Follows the target as it is drawn (Transform::DrawnLocalToWorld), not its simulated pose.
    void LateUpdate() override;

    // Distance from `from` towards `to` in the ground plane to the first wall or other fixed
    // obstacle, or the whole distance when nothing is in between. Karts and trigger volumes are
    // looked through.
    float ClearDistance(const glm::vec3& from, const glm::vec3& to) const;

  private:
    void Chase(const glm::vec3& at, float targetYaw, float dt);
    void Top(const glm::vec3& at, float targetYaw);
    void Cinematic(const glm::vec3& at, float dt);
    void LookAt(const glm::vec3& eye, const glm::vec3& at);
    // How far from `from` along the unit ground direction `way` the camera may stand, up to
    // `wanted`: in front of any wall at once, easing back out once the way is clear.
    float Reach(const glm::vec3& from, const glm::vec3& way, float wanted, float dt);

    GameObject* lastTarget_ = nullptr;
    Handle<KartRescue> rescue_;  // the target's, if it has one
    int rescuesSeen_ = 0;
    bool snap_ = true;
    float yaw_ = 0.0f;
    float eyeHeight_ = 0.0f;
    float orbit_ = 0.0f;
    float reach_ = -1.0f;  // chase distance in use: less than `distance` while pulled in
};

}  // namespace tw
