#pragma once
#include <string>
#include <vector>

// Bare named events for the analytics service. Until the service client is wired in, events are
// written to the log and kept in memory so a run can be checked.
class AnalyticsEvents {
public:
    AnalyticsEvents() = delete;

    static void LogEvent(const std::string& name);
    static const std::vector<std::string>& Sent();
    static void Reset();
};
