/*
 * Keeps each event name in a file-wide list, logs it and hands it to the analytics client. The
 * list grows until the registered reset clears it.
 */
#include "analytics/AnalyticsEvents.h"

#include "engine/Log.h"
#include "engine/ResetRegistry.h"
#include "sdk/analytics/AnalyticsClient.h"

namespace {
std::vector<std::string> g_sent;
}

void AnalyticsEvents::LogEvent(const std::string& name) {
    g_sent.push_back(name);
    tw::Log::Info("Analytics event: " + name);
    sdk::AnalyticsClient::LogEvent(name);
}

const std::vector<std::string>& AnalyticsEvents::Sent() {
    return g_sent;
}

void AnalyticsEvents::Reset() {
    g_sent.clear();
}

TW_REGISTER_RESET(AnalyticsEvents::Reset);
