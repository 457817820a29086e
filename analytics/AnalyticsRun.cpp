/*
 * Configures the analytics client before the log in the data directory is opened, and finishes the
 * client before that log is closed.
 */
#include "analytics/AnalyticsRun.h"

#include <cstdlib>

#include "engine/Log.h"
#include "sdk/analytics/AnalyticsBackend.h"
#include "sdk/analytics/AnalyticsClient.h"

void AnalyticsRun::Begin(const std::string& dataDir) {
    sdk::AnalyticsClientSettings settings;
    // An unset or empty variable leaves the settings at their defaults, and so does a name that
    // does not parse, after an error line.
    if (const char* forced = std::getenv(kDependencyVariable); forced && *forced) {
        if (auto status = sdk::ParseDependencyStatus(forced))
            settings.dependencyResult = *status;
        else
            tw::Log::Error(std::string(kDependencyVariable) + " names no dependency status: \"" + forced +
                           "\"; the check answers Available");
    }
    sdk::AnalyticsClient::Configure(settings);
    sdk::AnalyticsBackend::Open(dataDir);
}

void AnalyticsRun::End() {
    sdk::AnalyticsClient::Finish();
    sdk::AnalyticsBackend::Close();
}
