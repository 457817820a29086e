/*
 * Gives the system time, or a fixed moment held in two atomics while the flag is set.
 */
#include "sdk/notifications/NotificationClock.h"

#include <atomic>

#include "engine/ResetRegistry.h"

namespace sdk {
namespace {
std::atomic<bool> g_fixed{false};
std::atomic<std::chrono::system_clock::rep> g_fixedTicks{0};
}  // namespace

NotificationClock::TimePoint NotificationClock::Now() {
    if (g_fixed) return TimePoint(std::chrono::system_clock::duration(g_fixedTicks.load()));
    return std::chrono::system_clock::now();
}

void NotificationClock::SetFixed(TimePoint now) {
    // Stored before the flag, so a reader that sees the flag set also finds these ticks.
    g_fixedTicks = now.time_since_epoch().count();
    g_fixed = true;
}

bool NotificationClock::IsFixed() {
    return g_fixed;
}

void NotificationClock::Reset() {
    g_fixed = false;
}

}  // namespace sdk

TW_REGISTER_RESET(sdk::NotificationClock::Reset);
