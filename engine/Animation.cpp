/*
 * Runs one named clip at a time by adding up frame time, and clears it once its length is reached,
 * so nothing loops.
 */
#include "engine/Animation.h"

#include "engine/Time.h"

namespace tw {

void Animation::Play(const std::string& name) {
    const std::string clip = name.empty() ? defaultClip : name;
    if (clip.empty()) return;
    playing_ = clip;
    elapsed_ = 0.0f;
}

void Animation::Stop() {
    playing_.clear();
    elapsed_ = 0.0f;
}

float Animation::normalizedTime() const {
    auto it = clips.find(playing_);
    if (it == clips.end() || it->second <= 0.0f) return 0.0f;
    return elapsed_ / it->second;
}

void Animation::Update() {
    if (playing_.empty()) return;
    elapsed_ += Time::deltaTime;
    auto it = clips.find(playing_);
    // A clip with no entry in the map still plays, for one second.
    const float length = it == clips.end() ? 1.0f : it->second;
    if (elapsed_ >= length) Stop();
}

}  // namespace tw
