#pragma once
#include <functional>
#include <string>

namespace tw {

// Steps frames at a fixed frame time with no window and silent sound. The command line's
// --headless mode and the tests both drive the game through it.
class HeadlessRunner {
  public:
    explicit HeadlessRunner(float frameTime = 1.0f / 60.0f);

    float frameTime() const { return frameTime_; }
    void SetFrameTime(float seconds);

    void Load(const std::string& scene);  // loads now
    void StepFrame();
    void StepFrames(long frames);
    // Steps until this much real (unscaled) frame time has passed.
    void StepSeconds(double seconds);
    // Steps until the predicate holds or the frame budget is spent; returns whether it held.
    bool StepUntil(const std::function<bool()>& done, long maxFrames);

    long framesRun() const { return frames_; }

  private:
    float frameTime_;
    long frames_ = 0;
};

}  // namespace tw
