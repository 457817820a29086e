#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

// The device's notification service, standing in for a phone's: channels, notifications under
// explicit ids (a new one replaces a pending one with the same id), cancel-all, a permission the
// player grants or denies, and the data of the notification that opened the game. The schedule is
// kept in SQLite (notifications.db in the data directory), one transaction per change or per batch,
// so it outlives the game and a killed process leaves it whole. Due notifications are shown through the
// desktop's notification service when one runs, else written to the log.
class NotificationService {
  public:
    NotificationService() = delete;

    using TimePoint = std::chrono::system_clock::time_point;
    static constexpr const char* kFileName = "notifications.db";

    enum class Importance { None = 0, Min = 1, Low = 2, Default = 3, High = 4 };
    struct Channel {
        std::string id;
        std::string name;
        std::string description;
        Importance importance = Importance::Default;
    };
    struct Notification {
        int id = 0;
        std::string channel;
        std::string title;
        std::string text;
        TimePoint fireTime;
        std::string smallIcon;
        std::string largeIcon;
        std::string data;
    };
    enum class Permission { NotDetermined, Granted, Denied };

    // How the stand-in answers a permission request (the player's choice) and how long it takes.
    struct Settings {
        bool grantPermission = true;
        std::chrono::milliseconds permissionLatency{100};
    };
    static void Configure(const Settings& settings);

    // Opens (creating) dataDir/notifications.db. A damaged file is moved aside and a fresh
    // schedule started, with an error logged. Returns false, logging why, when none could be had.
    static bool Open(const std::string& dataDir);
    static void Close();
    static bool IsOpen();

    static bool RegisterChannel(const Channel& channel);
    static std::vector<Channel> Channels();

    // Asks the player; the answer is kept and handed to the callback on the main thread.
    static void RequestPermission(std::function<void(Permission)> onAnswer);
    static Permission permission();

    // Schedules (or replaces) the notification under its id; refused, with an error line, on a
    // channel that was never registered.
    static bool Schedule(const Notification& notification);
    static void Cancel(int id);
    static void CancelAll();
    // Pending notifications, soonest first.
    static std::vector<Notification> Pending();
    // An id above every id in use and at least `from`.
    static int NextFreeId(int from);

    // Shows (or, without permission, drops) every pending notification due at `now`; returns
    // how many were shown.
    static int DeliverDue(TimePoint now);
    // While the game runs, a worker thread shows what falls due, checking every `period`, as the
    // device's service would. Stopped by Close.
    static void StartDelivering(std::chrono::milliseconds period);
    // The desktop program that shows notifications (default "notify-send"); empty: log only.
    static void SetDesktopNotifier(const std::string& program);

    // The game was opened by tapping the shown notification `id`: its data becomes the data
    // of the notification that opened the game. Unknown ids are ignored with a line.
    static void OpenedFrom(int id);
    // The data of the notification that opened the game, if one did.
    static std::optional<std::string> LastIntentData();

    // Changes from here to EndBatch share one transaction, so the file is synced once for all of
    // them rather than once each (a frame that schedules several reminders). Nothing is lost by
    // it: delivering, closing and EndBatch commit what the batch holds. No-op without a schedule
    // or while a batch is open.
    static void BeginBatch();
    // Commits the open batch, if there is one; false, with an error line, when the commit failed.
    static bool EndBatch();

    static void Reset();
};

}  // namespace sdk
