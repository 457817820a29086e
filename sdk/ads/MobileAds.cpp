/*
 * Starts the simulated network client, holds its request configuration and passes actions to the
 * main thread. The configuration is copied in and out under a mutex; the initialised flag is
 * atomic because the worker sets it.
 */
#include "sdk/ads/MobileAds.h"

#include <atomic>
#include <mutex>

#include "engine/MainThread.h"
#include "sdk/ads/AdNetwork.h"

namespace sdk::ads {
namespace {
std::mutex g_mutex;
RequestConfiguration g_configuration;
std::atomic<bool> g_initialized{false};
}  // namespace

void MobileAds::Initialize(std::function<void(InitializationStatus)> onComplete) {
    AdNetwork::Record("initialise", "");
    const AdNetworkSettings settings = AdNetwork::Settings();
    // The request is recorded even when it is set never to complete; IsInitialized then stays as
    // it was.
    if (!settings.initialiseCompletes) return;
    AdNetwork::Deliver(settings.initialiseLatency, [onComplete = std::move(onComplete)] {
        // Set before the completion runs, so IsInitialized is already true inside it.
        g_initialized = true;
        if (onComplete) onComplete(InitializationStatus{});
    });
}

bool MobileAds::IsInitialized() {
    return g_initialized;
}

void MobileAds::SetRequestConfiguration(const RequestConfiguration& configuration) {
    std::lock_guard lock(g_mutex);
    g_configuration = configuration;
}

RequestConfiguration MobileAds::GetRequestConfiguration() {
    std::lock_guard lock(g_mutex);
    return g_configuration;
}

// Full-screen ads here never run in the background, so there is nothing to pause.
void MobileAds::SetiOSAppPauseOnBackground(bool) {}

void MobileAds::Reset() {
    g_initialized = false;
    std::lock_guard lock(g_mutex);
    g_configuration = RequestConfiguration{};
}

void MobileAdsEventExecutor::ExecuteInUpdate(std::function<void()> action) {
    tw::MainThread::Post(std::move(action));
}

}  // namespace sdk::ads
