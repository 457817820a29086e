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

    // Clears every piece of process-wide state as a fresh process would have it: tears the
    // scenes down, runs every reset registered with ResetRegistry (engine and game alike),
    // restores the log level and reseeds the random source. For tests, benchmarks and a clean start.
    static void Reset();
};

}  // namespace tw
