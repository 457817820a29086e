#pragma once
#include <cstdint>

namespace tw {

// Frame clock. Game time is real frame time times timeScale, capped per frame; at scale 0 game time stands.
class Time {
  public:
    static constexpr float kDefaultFixedDeltaTime = 0.02f;
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

    static float deltaTime;          // game time of this frame (fixedDeltaTime inside a fixed step)
    static float unscaledDeltaTime;  // real time of this frame, capped
    static double time;              // game time since start-up
    static double unscaledTime;      // real time since start-up
    static double timeSinceLevelLoad;
    static float fixedDeltaTime;
    static float timeScale;
    static int64_t frameCount;
    static bool inFixedStep;
    // How far game time stands into the next fixed step, from 0 up to 1, once this frame's steps
    // have run: what is drawn of a simulated body sits this far from its pose a step ago to its
    // pose at the last step (see Rigidbody), so it moves on every frame, not only on frames with a step.
    static float fixedStepFraction;

    static double realtimeSinceStartup() { return unscaledTime; }
    static void Reset();
};

}  // namespace tw
