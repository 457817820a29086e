#include "ads/AppOpenAdManager.h"

#include "ads/GDPRScript.h"
#include "ads/GoogleAdMobController.h"
#include "engine/Device.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ResetRegistry.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "sdk/ads/AdLayer.h"
#include "sdk/ads/AppOpenAd.h"
#include "sdk/ads/AppStateEventNotifier.h"
#include "sdk/ads/MobileAds.h"

namespace ads = sdk::ads;

tw::SharedHandle<AppOpenAdManager> AppOpenAdManager::instance;
std::function<AppOpenAdManager::Clock::time_point()> AppOpenAdManager::Now = [] { return Clock::now(); };

namespace {
// Runs `then` once the consent flow of the run has ended; owned by the component, so it stops
// with it.
tw::Routine AfterConsent(std::function<void()> then) {
    while (GDPRScript::FlowPending()) co_await tw::WaitForNextFrame{};
    then();
}
}  // namespace

bool AppOpenAdManager::IsAdAvailable() const {
    return ad && Now() - loadTime < kFreshFor;
}

void AppOpenAdManager::Awake() {
    if (instance && instance.get() != this) {
        duplicate_ = true;
        gameObject().scene().Destroy(&gameObject());
        return;
    }
    instance = tw::SharedHandle<AppOpenAdManager>(SharedAs<AppOpenAdManager>());
    gameObject().MarkDontDestroyOnLoad();
}

void AppOpenAdManager::Start() {
    if (duplicate_) return;
    adclosed = false;
    if (testAds) AD_UNIT_ID = GoogleAdMobController::kTestAppOpenUnit;
    linkSeen_ = tw::Device::lastOpenedUrl();
    // No ad request goes out before the player's consent answer is known.
    if (GDPRScript::FlowPending())
        StartCoroutine(AfterConsent([this] { LoadAd(); }));
    else
        LoadAd();
    ads::AppStateEventNotifier::AppStateChanged() += [weak = Weak()](ads::AppState state) {
        Post(weak, [state](AppOpenAdManager& m) { m.OnAppStateChanged(state); });
    };
}

std::weak_ptr<AppOpenAdManager> AppOpenAdManager::Weak() {
    return std::static_pointer_cast<AppOpenAdManager>(shared_from_this());
}

void AppOpenAdManager::Post(std::weak_ptr<AppOpenAdManager> weak,
                            std::function<void(AppOpenAdManager&)> action) {
    ads::MobileAdsEventExecutor::ExecuteInUpdate([weak, action = std::move(action)] {
        auto self = weak.lock();
        if (self && !self->IsDestroyed()) action(*self);
    });
}

void AppOpenAdManager::LoadAd() {
    if (IsAdAvailable() || loading_) return;
    if (GoogleAdMobController::AdsRemoved()) return;
    loading_ = true;
    ads::AppOpenAd::Load(
        AD_UNIT_ID, ads::ScreenOrientation::Portrait, ads::AdRequest{},
        [weak = Weak()](std::shared_ptr<ads::AppOpenAd> loaded, std::optional<ads::LoadAdError> error) {
            Post(weak, [loaded, error](AppOpenAdManager& m) {
                m.loading_ = false;
                if (error || !loaded) {
                    m.ad.reset();
                    tw::Log::Info("Failed to load the ad. (reason: " +
                                  (error ? error->message : std::string("no ad")) + ")");
                    return;
                }
                if (m.ad) m.ad->Destroy();  // the old one goes, with its subscriptions
                m.ad = loaded;
                m.loadTime = Now();
                m.AppOpenAdsInitialize();
            });
        });
}

void AppOpenAdManager::AppOpenAdsInitialize() {
    if (!ad) return;
    auto weak = Weak();
    ad->OnAdFullScreenContentClosed += [weak] {
        Post(weak, [](AppOpenAdManager& m) {
            tw::Log::Info("Closed app open ad");
            m.ad.reset();
            m.isShowingAd = false;
            m.adclosed = true;
            m.LoadAd();
        });
    };
    ad->OnAdFullScreenContentFailed += [weak](ads::AdError e) {
        Post(weak, [e](AppOpenAdManager& m) {
            tw::Log::Info("Failed to present the ad (reason: " + e.message + ")");
            m.ad.reset();
            m.isShowingAd = false;
            m.LoadAd();
        });
    };
    ad->OnAdFullScreenContentOpened += [weak] {
        Post(weak, [](AppOpenAdManager& m) {
            tw::Log::Info("Displayed app open ad");
            m.isShowingAd = true;
        });
    };
    ad->OnAdImpressionRecorded +=
        [weak] { Post(weak, [](AppOpenAdManager&) { tw::Log::Info("Recorded ad impression"); }); };
    ad->OnAdPaid += [](ads::AdValue) {};
}

void AppOpenAdManager::OnAppStateChanged(ads::AppState state) {
    const bool foreground = state == ads::AppState::Foreground;
    tw::Log::Info(std::string("App State is ") + (foreground ? "Foreground" : "Background"));
    if (!foreground) {
        // Leaving for the game's own link, or from inside (or straight after) one of its
        // full-screen ads, is not a return the player should be greeted with an ad for.
        const bool openedLink = tw::Device::lastOpenedUrl() != linkSeen_;
        linkSeen_ = tw::Device::lastOpenedUrl();
        skipNextForeground_ = openedLink || ads::AdLayer::OverlayUp() ||
                              ads::AdLayer::SecondsSinceOverlayClosed() < kAfterOwnAdSeconds;
        return;
    }
    tw::Log::Info("inside AppState IF ");
    const bool skip = skipNextForeground_;
    skipNextForeground_ = false;
    if (skip || ads::AdLayer::OverlayUp()) {
        tw::Log::Info("return without showing APPOPEN");
    } else {
        ShowAdIfAvailable();
    }
    // With no fresh ad held and none on its way, the return starts one, so a failed load does
    // not end app-open ads for the run.
    if (!IsAdAvailable() && !loading_ && !isShowingAd) LoadAd();
}

void AppOpenAdManager::ShowAdIfAvailable() {
    if (!IsAdAvailable() || isShowingAd || GoogleAdMobController::AdsRemoved()) {
        tw::Log::Info("return without showing APPOPEN");
        return;
    }
    isShowingAd = true;  // from the call on, so a second return cannot show it again
    ad->Show();
}

void AppOpenAdManager::Reset() {
    instance.reset();
    Now = [] { return Clock::now(); };
}

TW_REGISTER_RESET(AppOpenAdManager::Reset);
