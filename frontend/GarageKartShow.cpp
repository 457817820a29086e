/*
 * SlideIn resets the clock and puts the model at its start; Update then advances both the turn and
 * the slide.
 */
#include "frontend/GarageKartShow.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"

void GarageKartShow::SlideIn() {
    elapsed_ = 0.0f;
    sliding_ = true;
    transform().SetPosition(from);
}

void GarageKartShow::OnEnable() {
    SlideIn();
}

void GarageKartShow::Update() {
    yaw_ = std::fmod(yaw_ + degreesPerSecond * tw::Time::deltaTime, 360.0f);
    transform().SetRotation(tw::Transform::YawRotation(yaw_));
    if (!sliding_) return;
    elapsed_ += tw::Time::deltaTime;
    const float t = seconds > 0.0f ? std::clamp(elapsed_ / seconds, 0.0f, 1.0f) : 1.0f;
    // Cubic ease-out: half the time covers 1 - 0.125 = 0.875 of the way.
    const float eased = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
    transform().SetPosition(from + (to - from) * eased);
    if (t >= 1.0f) {
        // Cleared first, so a listener may start a new slide.
        sliding_ = false;
        onArrived.Fire();
    }
}
