#pragma once
#include <chrono>

namespace sdk {

// The wall clock the notification stand-in and its callers read. Tests and the command line
// (--now) fix it at a moment of their choosing; it then stands still.
class NotificationClock {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    static TimePoint Now();
    static void SetFixed(TimePoint now);
    static bool IsFixed();
    static void Reset();  // back to the system clock
};

}  // namespace sdk
