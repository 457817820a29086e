#pragma once
#include <string>

// Start and end of the analytics stand-in for one run of the game.
class AnalyticsRun {
  public:
    AnalyticsRun() = delete;

    // Environment setting that forces the client's dependency check result (a status name such
    // as "Available" or "UnavailableMissing"); tests use it to take the failure path.
    static constexpr const char* kDependencyVariable = "TARNWHEEL_ANALYTICS_DEPENDENCIES";

    // Opens analytics.jsonl in the data directory and configures the client.
    static void Begin(const std::string& dataDir);
    // Lets a check still running answer, then writes out and closes the log. Safe to call twice.
    static void End();
};
