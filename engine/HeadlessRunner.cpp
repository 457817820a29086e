/*
 * Drives the engine with one constant frame time; the multi-frame methods go through StepFrame, so
 * frames_ counts them too.
 */
#include "engine/HeadlessRunner.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/SceneManager.h"

namespace tw {

HeadlessRunner::HeadlessRunner(float frameTime) {
    SetFrameTime(frameTime);
}

void HeadlessRunner::SetFrameTime(float seconds) {
    // Zero, negative, infinite or NaN times fall back to 1/60, which keeps the division in
    // StepSeconds valid.
    frameTime_ = (std::isfinite(seconds) && seconds > 0.0f) ? seconds : 1.0f / 60.0f;
}

void HeadlessRunner::Load(const std::string& scene) {
    SceneManager::LoadSceneNow(scene);
}

void HeadlessRunner::StepFrame() {
    Engine::Frame(frameTime_);
    ++frames_;
}

void HeadlessRunner::StepFrames(long frames) {
    for (long i = 0; i < frames; ++i) StepFrame();
}

void HeadlessRunner::StepSeconds(double seconds) {
    // Rounds up to whole frames: 1.1 s at 0.5 s is 2.2, so 3 frames. The small subtraction stops
    // rounding noise just above a whole number from adding a frame.
    const long frames = static_cast<long>(std::ceil(seconds / frameTime_ - 1e-9));
    StepFrames(frames);
}

bool HeadlessRunner::StepUntil(const std::function<bool()>& done, long maxFrames) {
    for (long i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        StepFrame();
    }
    // Looks once more, as the last step may have met the condition; with a budget of 0 this is the
    // only look.
    return done();
}

}  // namespace tw
