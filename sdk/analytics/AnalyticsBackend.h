#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/analytics/EventRules.h"

namespace sdk {

// The local end of both analytics paths (the client and the engine's custom-event service): every
// accepted event becomes one JSON line in analytics.jsonl in the data directory, written by a
// worker thread. Without a data directory (tests, before start-up) events are checked and counted
// but go nowhere.
class AnalyticsBackend {
  public:
    AnalyticsBackend() = delete;

    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr const char* kInstallIdFileName = "analytics-install-id";
    static constexpr std::uintmax_t kDefaultMaxFileBytes = 4u << 20;

    // Opens the log in dataDir (empty: no file). Reopening closes the previous log first.
    static void Open(const std::string& dataDir, std::uintmax_t maxFileBytes = kDefaultMaxFileBytes);
    // Writes out and closes the log (flushed to the disk).
    static void Close();
    // Waits until every event recorded so far is on the disk.
    static void Flush();

    // Checks the event against the rules; a refusal is logged as one error line and nothing is
    // written. `extra` fields are added to the line. Returns whether it was accepted.
    static bool Record(const char* source, const EventRules& rules, const std::string& name,
                       const EventParameters& parameters,
                       const nlohmann::json& extra = nlohmann::json::object());

    // UTC time as ISO 8601 with milliseconds, as the lines carry it.
    static std::string TimeText(std::chrono::system_clock::time_point time);

    // The id made the first time the game ran in this data directory, kept in its own file.
    // Empty while no data directory is open.
    static std::string InstallId();

    // Every complete line of the log in dataDir (the rotated file first); a torn line is skipped.
    static std::vector<nlohmann::json> ReadEvents(const std::string& dataDir);

    static void Reset();
};

}  // namespace sdk
