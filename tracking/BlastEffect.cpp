/*
 * Plays a timed swell: Play restarts the clock at unit scale, even mid-blast, and LateUpdate grows
 * the visual until the duration ends, then hides it.
 */
#include "tracking/BlastEffect.h"

#include <algorithm>

#include "engine/Time.h"

void BlastEffect::Play() {
    playing_ = true;
    elapsed_ = 0.0f;
    ++timesPlayed_;
    if (tw::GameObject* v = visual.get()) {
        v->transform.localScale = glm::vec3(1.0f);
        v->SetActive(true);
    }
}

void BlastEffect::LateUpdate() {
    if (!playing_) return;
    elapsed_ += tw::Time::deltaTime;
    tw::GameObject* v = visual.get();
    if (elapsed_ >= duration) {
        playing_ = false;
        if (v) v->SetActive(false);
        return;
    }
    // Halfway through, at 0.6 of 1.2 seconds, growth 3 gives scale 2.
    const float t = std::clamp(elapsed_ / std::max(duration, 1e-3f), 0.0f, 1.0f);
    if (v) v->transform.localScale = glm::vec3(1.0f + (growth - 1.0f) * t);
}
