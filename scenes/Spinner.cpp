/*
 * Start records the resting height and a phase taken from the world position; Update sets the
 * height from those and the level clock, so the bob cannot drift.
 */
#include "scenes/Spinner.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"

void Spinner::Start() {
    baseY_ = transform().localPosition.y;
    // Neighbours out of step look livelier than a row bobbing together.
    const glm::vec3 p = transform().position();
    phase_ = std::fmod(std::abs(p.x * 0.37f + p.z * 0.61f), 1.0f);
}

void Spinner::Update() {
    yaw_ = std::fmod(yaw_ + degreesPerSecond * tw::Time::deltaTime, 360.0f);
    transform().localRotation = tw::Transform::YawRotation(yaw_);
    // A bobSeconds of zero or less holds the object at its resting height instead of dividing by
    // zero.
    const double cycle = bobSeconds > 0.0f ? tw::Time::timeSinceLevelLoad / bobSeconds + phase_ : 0.0;
    transform().localPosition.y =
        baseY_ + bobHeight * static_cast<float>(std::sin(cycle * 6.283185307179586));
}
