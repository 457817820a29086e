/*
 * Plans local reminders counted from the first launch and from the moment the player leaves. Start
 * registers the channel before anything is scheduled on it, then hands the long reminders to Send,
 * while ScheduleShortOnes serves both Start and focus loss. Send picks a text from messages, so
 * both entry points check that the list is not empty before scheduling.
 */
#include "notifications/SimplePushNotification.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "notifications/FirstLaunchDate.h"
#include "sdk/notifications/NotificationClock.h"
#include "sdk/notifications/NotificationService.h"

void SimplePushNotification::Start() {
    sdk::NotificationService::RegisterChannel(
        {kChannelId, "Game Notifications", "Game reminders", sdk::NotificationService::Importance::Default});
    const auto now = sdk::NotificationClock::Now();
    // The date is stored before the check for messages, so the count starts at the true first
    // launch even when nothing is scheduled.
    const auto firstLaunch = FirstLaunchDate::WriteIfAbsentAndRead(now);
    if (messages.empty()) {
        tw::Log::Info("SimplePushNotification has no messages; nothing is scheduled");
        return;
    }
    if (firstLaunch) {
        // A reminder whose day has passed is not sent at all.
        for (const auto& [id, days] : {std::pair{kDay3Id, 3}, std::pair{kDay7Id, 7}}) {
            // Counted from the first launch: a start on day 5 skips the 3-day reminder and
            // schedules the 7-day one for 168 hours after that launch.
            const auto fireTime = *firstLaunch + std::chrono::hours(24 * days);
            if (fireTime > now) Send(id, fireTime);
        }
    }
    // The short ones are for a player who has left; one who starts away from the game gets them now.
    if (!tw::Engine::hasFocus()) ScheduleShortOnes();
    tw::Log::Error("SendNotification");
}

void SimplePushNotification::OnApplicationFocus(bool hasFocus) {
    if (hasFocus) {
        sdk::NotificationService::Cancel(kFirstShortId);
        sdk::NotificationService::Cancel(kSecondShortId);
    } else if (!messages.empty()) {
        ScheduleShortOnes();
    }
}

void SimplePushNotification::ScheduleShortOnes() {
    const auto now = sdk::NotificationClock::Now();
    Send(kFirstShortId, now + std::chrono::minutes(2));
    tw::Log::Error("FirstNoti");
    Send(kSecondShortId, now + std::chrono::minutes(4));
}

void SimplePushNotification::Send(int id, std::chrono::system_clock::time_point fireTime) {
    const std::string& text =
        messages[static_cast<size_t>(tw::Random::Range(0, static_cast<int>(messages.size())))];
    sdk::NotificationService::Notification n;
    n.id = id;
    n.channel = kChannelId;
    n.title = kTitle;
    n.text = text;
    n.fireTime = fireTime;
    sdk::NotificationService::Schedule(n);
}
