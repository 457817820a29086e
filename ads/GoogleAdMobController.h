#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/Widgets.h"

namespace sdk::ads {
class BannerView;
class InterstitialAd;
class RewardedAd;
class AppOpenAd;
struct AdRequest;
struct InitializationStatus;
}  // namespace sdk::ads

// The game's one ad controller. It survives scene loads, starts the ad network once per run,
// keeps one ad of each format loaded and is reached only through `Instance`. Every network
// callback is carried to the main thread before it touches the controller.
class GoogleAdMobController : public tw::Component {
  public:
    static tw::SharedHandle<GoogleAdMobController> Instance;

    std::string AdmobAppID;
    std::string BannerAdID;
    std::string RectBannerAdID;
    std::string interstitialAdID;
    std::string DynamicinterstitialAdID;
    std::string rewardedAdID;
    bool rewardedReady = false;
    bool isFirebaseReady = false;
    bool testAds = false;
    std::string deviceModel;
    std::vector<std::string> BlockDevices;

    std::shared_ptr<sdk::ads::AppOpenAd> appOpenAd;
    std::shared_ptr<sdk::ads::BannerView> bannerView;
    std::shared_ptr<sdk::ads::BannerView> rectBannerView;
    std::shared_ptr<sdk::ads::InterstitialAd> interstitialAd;
    std::shared_ptr<sdk::ads::InterstitialAd> dynamicinterstitialAd;
    std::shared_ptr<sdk::ads::RewardedAd> rewardedAd;
    float deltaTime = 0.0f;
    bool isShowingAppOpenAd = false;

    // Scene-bound listeners of the six hooks; raised on the main thread only.
    std::vector<tw::Listener> OnAdLoadedEvent;
    std::vector<tw::Listener> OnAdFailedToLoadEvent;
    std::vector<tw::Listener> OnAdOpeningEvent;
    std::vector<tw::Listener> OnAdFailedToShowEvent;
    std::vector<tw::Listener> OnUserEarnedRewardEvent;
    std::vector<tw::Listener> OnAdClosedEvent;

    bool isbannerVisible = false;
    bool isRectbannerVisible = false;
    bool isAppOpen = false;
    bool RewardedAdsShown = false;
    bool bannerloaded = false;
    const float adRequestDealy = 0.3f;  // game seconds between the start-up requests
    const std::chrono::hours APPOPEN_TIMEOUT{4};
    static int activityCounter;
    bool RamCheck = false;

    int Option = 0;  // reward code to grant when a rewarded video pays out
    bool isBannerAdBlocked() const { return isBannerAdBlocked_; }

    // The published test units of the network.
    static constexpr const char* kTestBannerUnit = "ca-app-pub-3940256099942544/6300978111";
    static constexpr const char* kTestInterstitialUnit = "ca-app-pub-3940256099942544/1033173712";
    static constexpr const char* kTestRewardedUnit = "ca-app-pub-3940256099942544/5224354917";
    static constexpr const char* kTestAppOpenUnit = "ca-app-pub-3940256099942544/3419835294";
    // The one targeting keyword of every request.
    static constexpr const char* kSampleKeyword = "kart racing game";
    // Real seconds before an initialise that never answered is tried once more.
    double initialiseRetrySeconds = 30.0;
    // Real seconds between two tries of a banner whose load failed.
    double bannerRetrySeconds = 60.0;

    GoogleAdMobController();
    void Awake() override;
    void Start() override;

    tw::Routine InitializeFullScreenAds();
    void SimpleEvent(std::string eventStr);
    void HandleMediationTestSuiteDismissed();

    // Banners.
    void RequestBannerAd();
    void RequestRectBannerAd();
    void ShowAdmobBanner();
    void ShowBannerTopRight();
    void HideAdmobBanner();
    void ShowAdmobRect();
    void HideAdmobRect();
    void DestroyBannerAd();
    void DestroyRectBannerAd();

    // Interstitials.
    void RequestAndLoadInterstitialAd();
    void ShowInterstitialAd(int _unitmediation);
    bool CanShowIntestitialAd() const;
    bool CanShowIntestitialAdActivityCheck() const;
    void DestroyInterstitialAd();
    void RequestAndLoadDynamicInterstitialAd();
    void ShowDynamicInterstitialAd(int _unitmediation);

    // Rewarded ads.
    void RequestAndLoadRewardedAd();
    void ShowRewardedVideoAd();
    void OnRewardedVideoComplete();

    // "Removeads" is 1: banners, the rectangle, interstitials and app-open ads are over for good.
    static bool AdsRemoved();
    // Called once "Removeads" has just become 1: the banners on screen go and the interstitials
    // held are let go, so nothing of them is left up or shown later in the run.
    void DropRemovedAds();
    bool initialised() const { return initialised_; }
    bool rewardedShowing() const { return rewardedShowing_; }

    static void Reset();

  private:
    struct InterstitialSlot;
    void BeginStartUp();
    tw::Routine StartUpAfterConsent();
    void Initialise();
    tw::Routine RetryInitialise();
    void HandleInitCompleteAction(const sdk::ads::InitializationStatus& status);
    void BlockedDevices();
    sdk::ads::AdRequest CreateAdRequest() const;
    void PrintStatus(const std::string& message) const;
    std::weak_ptr<GoogleAdMobController> Weak();
    // Runs `action` on the main thread next frame, if the controller is still alive then. Safe to
    // call from any thread.
    static void Post(std::weak_ptr<GoogleAdMobController> weak,
                     std::function<void(GoogleAdMobController&)> action);
    void Raise(const std::vector<tw::Listener>& hook) const;
    void SubscribeBanner(const std::shared_ptr<sdk::ads::BannerView>& view, bool topRight);
    void LoadInterstitial(bool dynamic);
    void ShowInterstitial(bool dynamic);
    void OnRewardEarned(int showId);

    bool duplicate_ = false;
    bool startedUp_ = false;
    bool initialised_ = false;
    bool isBannerAdBlocked_ = false;
    bool bannerFailed_ = false;
    bool rectFailed_ = false;
    double bannerRequestedAt_ = -1e9;
    double rectRequestedAt_ = -1e9;
    bool interstitialLoading_ = false;
    bool dynamicLoading_ = false;
    bool rewardedLoading_ = false;
    bool rewardedShowing_ = false;
    int rewardedShowId_ = 0;
    int rewardedGrantedShowId_ = 0;
};
