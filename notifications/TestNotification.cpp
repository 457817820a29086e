#include "notifications/TestNotification.h"

#include "engine/Engine.h"
#include "engine/Random.h"
#include "notifications/FirstLaunchDate.h"
#include "sdk/notifications/NotificationClock.h"
#include "sdk/notifications/NotificationPackage.h"

namespace {
constexpr int kDaysBetweenReminders = 3;
}

void TestNotification::Start() {
    sdk::NotificationPackage::Initialize();
    FirstLaunchDate::WriteIfAbsentAndRead(sdk::NotificationClock::Now());
    // The game has just come to the foreground: reminders left from the last time it went away
    // are cleared, as on any return.
    if (tw::Engine::hasFocus()) ShowOpeningDataAndCancel();
}

void TestNotification::OnApplicationFocus(bool hasFocus) {
    if (hasFocus)
        ShowOpeningDataAndCancel();
    else
        ScheduleReminders();
}

void TestNotification::ScheduleReminders() {
    const auto now = sdk::NotificationClock::Now();
    // Written here too when absent, so a focus change before Start still has a base date.
    const auto firstLaunch = FirstLaunchDate::WriteIfAbsentAndRead(now);
    if (!firstLaunch) return;
    for (int n = 1; n <= totalNotifications; ++n) {
        const int day = kDaysBetweenReminders * n;
        const auto fireTime = *firstLaunch + std::chrono::hours(24 * day);
        const auto delay = std::chrono::duration_cast<std::chrono::seconds>(fireTime - now);
        if (delay.count() <= 0) continue;
        const std::string text = RandomNotifications.empty()
                                     ? std::string(kFallbackText)
                                     : RandomNotifications[static_cast<size_t>(tw::Random::Range(
                                           0, static_cast<int>(RandomNotifications.size())))];
        sdk::NotificationPackage::SendNotification(kTitle, text, delay, "icon_0",
                                                   "notif_day_" + std::to_string(day), "");
    }
}

void TestNotification::ShowOpeningDataAndCancel() {
    if (tw::Text* text = OpenText.get())
        text->text = sdk::NotificationPackage::GetLastIntentData().value_or("");
    sdk::NotificationPackage::CancelAllNotifications();
}
