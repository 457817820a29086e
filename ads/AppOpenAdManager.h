#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"

namespace sdk::ads {
class AppOpenAd;
enum class AppState;
}  // namespace sdk::ads

// Shows an app-open ad when the player brings the game back to the foreground. Keeps one ad
// loaded, fresh for four hours after its load; survives scene loads as a single instance. Every
// network callback is carried to the main thread before it touches the manager.
class AppOpenAdManager : public tw::Component {
  public:
    using Clock = std::chrono::steady_clock;

    std::string AD_UNIT_ID;
    std::shared_ptr<sdk::ads::AppOpenAd> ad;
    bool isShowingAd = false;
    bool adclosed = false;
    static tw::SharedHandle<AppOpenAdManager> instance;
    Clock::time_point loadTime{};
    bool testAds = false;  // a test build asks only the network's test unit

    static constexpr std::chrono::hours kFreshFor{4};
    // How long after a full-screen ad of the game's own closed a trip to the background still
    // counts as part of it (the ad's own link, say).
    static constexpr double kAfterOwnAdSeconds = 2.0;
    // The clock ages are measured on; monotonic, so a changed wall clock moves nothing. Tests put
    // their own in.
    static std::function<Clock::time_point()> Now;

    bool IsAdAvailable() const;
    void LoadAd();
    void AppOpenAdsInitialize();
    void ShowAdIfAvailable();

    void Awake() override;
    void Start() override;

    bool loading() const { return loading_; }
    static void Reset();

  private:
    void OnAppStateChanged(sdk::ads::AppState state);
    std::weak_ptr<AppOpenAdManager> Weak();
    static void Post(std::weak_ptr<AppOpenAdManager> weak, std::function<void(AppOpenAdManager&)> action);

    bool duplicate_ = false;
    bool loading_ = false;
    bool skipNextForeground_ = false;
    std::string linkSeen_;
};
