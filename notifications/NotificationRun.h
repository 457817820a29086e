#pragma once
#include <cstdio>
#include <string>

// Start and end of the notification stand-in for one run of the game, and the two commands that
// work on the schedule without playing (deliver what is due, list what is pending).
class NotificationRun {
  public:
    NotificationRun() = delete;

    // Environment setting with the player's answer to the permission request: "granted" (the
    // default) or "denied".
    static constexpr const char* kPermissionVariable = "TARNWHEEL_NOTIFICATION_PERMISSION";

    // Fixes the clock at `now` (ISO 8601; empty: the system clock) and opens the schedule in the
    // data directory. False, with `error` set, for a `now` that is not a date.
    static bool Begin(const std::string& dataDir, const std::string& now, std::string* error);
    // For a run of the game: what falls due while it runs is shown, as on a phone.
    static void StartDelivering();
    // The game was opened by tapping shown notification `id`.
    static void OpenedFrom(int id);
    // Shows what is due and says how many were shown.
    static int DeliverDue(std::FILE* out);
    // One line per pending notification, soonest first.
    static void PrintPending(std::FILE* out);
    static void End();
};
