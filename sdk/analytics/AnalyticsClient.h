#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/analytics/EventRules.h"

namespace sdk {

// Result of the client's dependency check.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);
std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name);

// How the stand-in answers; tests and the environment force each path.
struct AnalyticsClientSettings {
    DependencyStatus dependencyResult = DependencyStatus::Available;
    std::chrono::milliseconds checkLatency{200};
};

// The analytics client. Its dependency check answers on a worker thread after a latency, and the
// continuation is brought to the main thread. Events logged before that answer are held and go
// out once it has come (and the continuation has done its set-up), or are dropped with one line
// when the client is unavailable; an unavailable client sends nothing for the rest of the run.
// Accepted events are written by the analytics back end.
class AnalyticsClient {
  public:
    AnalyticsClient() = delete;

    static constexpr const char* kUserPropertySignUpMethod = "sign_up_method";
    static constexpr std::chrono::seconds kDefaultSessionTimeout{30 * 60};

    static void Configure(const AnalyticsClientSettings& settings);

    // Starts the check; the continuation runs on the main thread with the result.
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation);

    static void SetAnalyticsCollectionEnabled(bool enabled);
    static void SetUserProperty(const std::string& name, const std::string& value);
    static void SetUserId(const std::string& id);
    static void SetSessionTimeoutDuration(std::chrono::seconds timeout);
    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const EventParameters& parameters);

    // Both ways into the stand-in: the client's own events, and the engine's custom-event service,
    // which rides on the same set-up. A refused event is logged as one error line and false is
    // returned; an accepted one is written at once, held until the check answers, or dropped when
    // the client is unavailable.
    enum class Path { Client, Service };
    static bool Submit(Path path, const std::string& name, const EventParameters& parameters);

    // The id of this installation of the game (made once, kept by the back end).
    static std::string GetAppInstanceId();

    enum class State { Checking, Ready, Unavailable };
    static State state();
    static int heldEvents();

    // At exit, on the main thread: a check still running answers at once and its continuation
    // runs, so events held until then are not lost.
    static void Finish();
    static void Reset();
};

}  // namespace sdk
