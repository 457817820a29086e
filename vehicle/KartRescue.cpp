/*
 * Watches a kart for trouble and, once it is found, runs a rescue through the phases FadeOut,
 * move, FadeIn and back to Idle. Request and the idle checks in Update both enter through Begin,
 * and Update alone advances the phases. Trouble is measured by timers that grow by the frame time
 * and drop to zero when their condition ends. No timer grows during a rescue.
 */
#include "vehicle/KartRescue.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Widget.h"
#include "vehicle/AIDriver.h"
#include "vehicle/CarController.h"

namespace tw {
namespace {
// A driver pushing less than this is not asking to go.
constexpr float kAskingThrottle = 0.3f;

glm::vec2 Flat(const glm::vec3& v) {
    return {v.x, v.z};
}
}  // namespace

KartRescue::KartRescue() {
    Bind("Request", &KartRescue::Request);
}

CarController* KartRescue::Car() {
    if (CarController* c = car_.get()) return c;
    CarController* c = GetComponent<CarController>();
    if (c) car_ = c->HandleAs<CarController>();
    return c;
}

bool KartRescue::ComputerDriven() const {
    if (const AIDriver* kept = driver_.get(); kept && kept->isActiveAndEnabled()) return true;
    AIDriver* ai =
        gameObject().FindComponent<AIDriver>([](const AIDriver& d) { return d.isActiveAndEnabled(); });
    if (ai) driver_ = ai->HandleAs<AIDriver>();
    return ai;
}

void KartRescue::Request() {
    CarController* car = Car();
    if (phase_ != Phase::Idle || !car || !car->isActiveAndEnabled() || !car->canControl) return;
    Begin();
}

void KartRescue::Begin() {
    phase_ = Phase::FadeOut;
    phaseTime_ = 0.0f;
}

void KartRescue::Update() {
    CarController* car = Car();
    const float dt = Time::deltaTime;
    if (phase_ != Phase::Idle) {
        phaseTime_ += dt;
        // The floor keeps the divisions below defined when fadeSeconds is zero or negative.
        const float fade = std::max(1e-3f, fadeSeconds);
        if (phase_ == Phase::FadeOut) {
            SetCover(std::min(1.0f, phaseTime_ / fade));
            if (phaseTime_ >= fade) {
                // The move waits until the cover has reached full alpha, so the jump is hidden.
                // FadeIn follows even if PutBack finds no place, otherwise the cover would stay
                // up.
                if (car) PutBack(*car);
                phase_ = Phase::FadeIn;
                phaseTime_ = 0.0f;
            }
        } else {
            SetCover(std::max(0.0f, 1.0f - phaseTime_ / fade));
            if (phaseTime_ >= fade) phase_ = Phase::Idle;
        }
        return;
    }
    // Only a kart that is racing can be stuck: not one held at the start, stopped by the race or
    // finished.
    if (!car || !car->isActiveAndEnabled() || !car->canControl || car->brakeInput > 1.0f) {
        stuckTime_ = offRoadTime_ = headwayTime_ = 0.0f;
        return;
    }
    const glm::vec3 at = car->transform().position();
    // One frame on drivable ground restarts the count, so brief cuts across the edge do not add
    // up.
    offRoadTime_ = onDrivable && !onDrivable(at) ? offRoadTime_ + dt : 0.0f;

    bool stuck = false;
    const bool asking = std::abs(car->throttleInput) > kAskingThrottle;
    if (ComputerDriven()) {
        // Its own recovery backs and fills, easing off the throttle on the way, so judge it by
        // the ground it covers.
        if (glm::distance(Flat(at), Flat(headwayFrom_)) > computerHeadway) {
            headwayFrom_ = at;
            headwayTime_ = 0.0f;
        } else {
            headwayTime_ += dt;
        }
        stuck = headwayTime_ > computerStuckSeconds;
        stuckTime_ = 0.0f;
    } else {
        const bool slow = std::abs(car->forwardSpeed()) < stuckSpeed;
        stuckTime_ = asking && slow ? stuckTime_ + dt : 0.0f;
        stuck = stuckTime_ > stuckSeconds;
        // The anchor follows a hand-driven kart, so a computer driver taking over starts with a
        // full time allowance from where the kart stands.
        headwayFrom_ = at;
        headwayTime_ = 0.0f;
    }
    if (stuck || offRoadTime_ > offRoadSeconds) Begin();
}

void KartRescue::PutBack(CarController& car) {
    // Cleared before placeBack can refuse, so a failed rescue is retried only after the full
    // waiting time has passed again.
    stuckTime_ = offRoadTime_ = headwayTime_ = 0.0f;
    Pose pose;
    if (!placeBack || !placeBack(&pose)) return;
    GameObject& kart = car.gameObject();
    // Height is kept from the kart; only x and z come from the pose.
    const float y = kart.transform.position().y;
    kart.transform.SetPosition(glm::vec3(pose.position.x, y, pose.position.z));
    kart.transform.SetYawDegrees(pose.yawDegrees);
    if (Rigidbody* rb = car.rigidbody()) {
        rb->SetVelocity(glm::vec3(0.0f));
        rb->SetYawRate(0.0f);
        rb->PullTransform();
    }
    headwayFrom_ = kart.transform.position();
    for (AIDriver* ai : kart.GetComponents<AIDriver>()) ai->OnRescued();
    ++rescues_;
}

void KartRescue::SetCover(float alpha) {
    if (Widget* cover = fadeCover.get()) {
        cover->color.a = alpha;
        cover->gameObject().SetActive(alpha > 0.0f);
    }
}

void KartRescue::OnDisable() {
    // Update no longer runs to finish the fade, so a half-raised cover would otherwise stay on
    // screen.
    if (phase_ != Phase::Idle) SetCover(0.0f);
    phase_ = Phase::Idle;
    stuckTime_ = offRoadTime_ = headwayTime_ = 0.0f;
}

}  // namespace tw
