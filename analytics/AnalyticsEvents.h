#pragma once
#include <string>
#include <vector>

// The game's bare named events ("Selected Level7", "Completed Level7", "Kart Unlocked3"), sent
// straight to the analytics client whether or not its set-up has finished (the client holds them
// until it has). What was handed over is also kept for the run, so it can be checked.
class AnalyticsEvents {
  public:
    AnalyticsEvents() = delete;

    static void LogEvent(const std::string& name);
    static const std::vector<std::string>& Sent();
    static void Reset();
};
