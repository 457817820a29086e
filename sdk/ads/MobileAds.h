#pragma once
#include <functional>

#include "sdk/ads/AdTypes.h"

namespace sdk::ads {

// The network client's entry points.
class MobileAds {
  public:
    // Starts the client; the completion arrives on a worker thread after the configured latency,
    // or never when the settings say so.
    static void Initialize(std::function<void(InitializationStatus)> onComplete);
    static bool IsInitialized();
    static void SetRequestConfiguration(const RequestConfiguration& configuration);
    static RequestConfiguration GetRequestConfiguration();
    static void SetiOSAppPauseOnBackground(bool pause);
    static void Reset();
};

// Runs an action on the game's main thread at the start of the next frame.
class MobileAdsEventExecutor {
  public:
    static void ExecuteInUpdate(std::function<void()> action);
};

}  // namespace sdk::ads
