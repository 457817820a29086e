#pragma once
#include <string>

// Process-wide choices the application makes before it loads the race scene.
class RaceOptions {
  public:
    RaceOptions() = delete;

    static std::string contentDir;  // where levels.json, karts.json and tracks/ live
    static bool autoplay;           // the player's kart is driven by a computer driver at full skill
    static bool idle;               // the player's kart gets no driver input at all (wins over autoplay)
    static bool headless;           // no window: a race that cannot start ends the run

    static void Reset();
};
