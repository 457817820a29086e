#pragma once
#include <functional>
#include <memory>

namespace tw {

class Renderer;

// The frame loop shared by the desktop and headless runners.
class Engine {
public:
    // Runs one frame of the given real duration (capped at Time::kMaximumDeltaTime).
    static void Frame(float realDeltaSeconds);
    // Focus changes reach every component (OnApplicationFocus).
    static void SetFocus(bool hasFocus);
    static bool hasFocus();

    static void SetRenderer(Renderer* renderer);  // not owned; null: draw nothing
    static Renderer* renderer();

    // Called after the fixed steps and before Update each frame (the desktop runner's hook for
    // mapping controller input, say).
    static void SetPreUpdateHook(std::function<void()> hook);

    // Clears every piece of process-wide engine state: scenes, time, input, queued actions,
    // sound, device overrides, log level, the renderer. For tests and for a clean start.
    static void Reset();
};

}  // namespace tw
