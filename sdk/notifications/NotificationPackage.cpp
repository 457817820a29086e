/*
 * Turns simple reminder calls into requests to NotificationService, filling in the channel, an id
 * and the due time. Initialize registers the channel that SendNotification names in its requests.
 */
#include "sdk/notifications/NotificationPackage.h"

#include "sdk/notifications/NotificationClock.h"
#include "sdk/notifications/NotificationService.h"

namespace sdk {

void NotificationPackage::Initialize() {
    NotificationService::RegisterChannel(
        {kChannelId, "Reminders", "Invitations back to the game", NotificationService::Importance::Default});
    NotificationService::RequestPermission(nullptr);
}

int NotificationPackage::SendNotification(const std::string& title, const std::string& text,
                                          std::chrono::seconds delay, const std::string& smallIcon,
                                          const std::string& largeIcon, const std::string& customData) {
    const int id = NotificationService::NextFreeId(kFirstId);
    // The delay is added to NotificationClock, not the system clock: with the clock fixed at
    // 12:00, a delay of 3600 s gives 13:00.
    const bool scheduled = NotificationService::Schedule(
        {id, kChannelId, title, text, NotificationClock::Now() + delay, smallIcon, largeIcon, customData});
    return scheduled ? id : 0;
}

std::optional<std::string> NotificationPackage::GetLastIntentData() {
    return NotificationService::LastIntentData();
}

void NotificationPackage::CancelAllNotifications() {
    NotificationService::CancelAll();
}

}  // namespace sdk
