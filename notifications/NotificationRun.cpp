/*
 * Connects a run of the game to the notification service. Begin comes first: it settles the clock
 * and the permission answer, then opens the schedule that the other calls deliver from or list,
 * and End closes it. Apart from Begin and the printing, the methods pass straight through to the
 * service.
 */
#include "notifications/NotificationRun.h"

#include <cstdlib>

#include "engine/Log.h"
#include "notifications/FirstLaunchDate.h"
#include "sdk/notifications/NotificationClock.h"
#include "sdk/notifications/NotificationService.h"

namespace {
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    // Works on its own copy, so the pending notification keeps its line breaks while the listing
    // stays at one line per entry.
    return text;
}
}  // namespace

bool NotificationRun::Begin(const std::string& dataDir, const std::string& now, std::string* error) {
    if (!now.empty()) {
        const auto moment = FirstLaunchDate::Parse(now, "C");
        // Parse also accepts device-language forms, so the dash test turns away texts such as
        // 12/24/2026 16:00. A refusal returns before the service is configured or opened, and
        // `error` must not be null here.
        if (!moment || now.find('-') == std::string::npos) {
            *error = "--now needs a date and time such as 2026-12-24T16:00:00+00:00, not \"" + now + "\"";
            return false;
        }
        sdk::NotificationClock::SetFixed(*moment);
    }
    sdk::NotificationService::Settings settings;
    if (const char* answer = std::getenv(kPermissionVariable); answer && *answer) {
        const std::string value = answer;
        if (value == "denied")
            settings.grantPermission = false;
        else if (value != "granted")
            tw::Log::Error(std::string(kPermissionVariable) + " must be granted or denied, not \"" + value +
                           "\"; permission is granted");
    }
    sdk::NotificationService::Configure(settings);
    sdk::NotificationService::Open(dataDir);
    return true;
}

void NotificationRun::StartDelivering() {
    sdk::NotificationService::StartDelivering(std::chrono::seconds(5));
}

void NotificationRun::OpenedFrom(int id) {
    sdk::NotificationService::OpenedFrom(id);
}

int NotificationRun::DeliverDue(std::FILE* out) {
    // The moment comes from NotificationClock, so a time fixed in Begin also decides what is due.
    const int shown = sdk::NotificationService::DeliverDue(sdk::NotificationClock::Now());
    std::fprintf(out, "%d notification(s) shown\n", shown);
    return shown;
}

void NotificationRun::PrintPending(std::FILE* out) {
    for (const auto& n : sdk::NotificationService::Pending())
        std::fprintf(out, "%d %s %s %s \"%s\" \"%s\"\n", n.id, FirstLaunchDate::Format(n.fireTime).c_str(),
                     n.channel.c_str(), n.largeIcon.empty() ? "-" : n.largeIcon.c_str(),
                     OneLine(n.title).c_str(), OneLine(n.text).c_str());
}

void NotificationRun::End() {
    sdk::NotificationService::Close();
}
