#pragma once
#include <chrono>
#include <optional>
#include <string>

namespace sdk {

// A convenience layer over the device's notification service: it registers a channel of its own,
// asks for the permission, picks ids itself and schedules by delay from now.
class NotificationPackage {
  public:
    NotificationPackage() = delete;

    static constexpr const char* kChannelId = "game_reminders";
    // Ids the package picks start here, clear of the ids games choose for themselves.
    static constexpr int kFirstId = 10000;

    // Registers the package's channel and starts the permission request.
    static void Initialize();
    // Schedules a notification `delay` from now; returns its id, or 0 when it was not scheduled.
    static int SendNotification(const std::string& title, const std::string& text, std::chrono::seconds delay,
                                const std::string& smallIcon, const std::string& largeIcon,
                                const std::string& customData);
    // The custom data of the notification that opened the game, if one did.
    static std::optional<std::string> GetLastIntentData();
    static void CancelAllNotifications();
};

}  // namespace sdk
