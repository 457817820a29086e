/*
 * Turns window visibility into app-state events: the state changes at once on the calling thread,
 * and listeners hear of it on the worker after the default latency.
 */
#include "sdk/ads/AppStateEventNotifier.h"

#include <atomic>

#include "engine/ResetRegistry.h"
#include "sdk/ads/AdNetwork.h"

namespace sdk::ads {
namespace {
AdEvent<AppState> g_event;
std::atomic<AppState> g_state{AppState::Foreground};
}  // namespace

AdEvent<AppState>& AppStateEventNotifier::AppStateChanged() {
    return g_event;
}

void AppStateEventNotifier::SetWindowVisible(bool visible) {
    const AppState next = visible ? AppState::Foreground : AppState::Background;
    // The exchange stores and compares in one step, so a repeated state queues nothing.
    if (g_state.exchange(next) == next) return;
    AdNetwork::Deliver(AdNetwork::Settings().defaults.latency, [next] { g_event.Raise(next); });
}

AppState AppStateEventNotifier::Current() {
    return g_state;
}

void AppStateEventNotifier::Reset() {
    g_event.Clear();
    g_state = AppState::Foreground;
}

}  // namespace sdk::ads

TW_REGISTER_RESET(sdk::ads::AppStateEventNotifier::Reset);
