/*
 * Runs the game's banner, rectangle, interstitial and rewarded ads from a single component that
 * survives scene loads. Start prepares the unit ids and waits for consent; initialisation then
 * leads to the first request for each slot, one after another. Network callbacks pass through
 * Post, which moves them to the main thread and drops them once the controller is gone. Closing a
 * full-screen ad loads its successor, while a failed load waits for the next show call. A reward
 * is paid according to Option, which therefore has to be set before the video ends and is cleared
 * by the payout.
 */
#include "ads/GoogleAdMobController.h"

#include "ads/GDPRScript.h"

#include <exception>

#include "analytics/AnalyticsEvents.h"
#include "engine/Device.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/ResetRegistry.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "frontend/GarageController.h"
#include "frontend/MainmenuHandler.h"
#include "race/GameManager.h"
#include "race/PlayerData.h"
#include "sdk/ads/BannerView.h"
#include "sdk/ads/InterstitialAd.h"
#include "sdk/ads/MobileAds.h"
#include "sdk/ads/RewardedAd.h"

namespace ads = sdk::ads;

tw::SharedHandle<GoogleAdMobController> GoogleAdMobController::Instance;
int GoogleAdMobController::activityCounter = 0;

namespace {
std::string PaidLine(const char* what, const ads::AdValue& v) {
    return std::string(what) + " (currency: " + v.currencyCode + ", value: " + std::to_string(v.value);
}
}  // namespace

// Registers methods under string names. The compiler cannot check these strings, so a renamed
// method needs its string and the callers that use it looked at by hand.
GoogleAdMobController::GoogleAdMobController() {
    Bind("ShowAdmobBanner", &GoogleAdMobController::ShowAdmobBanner);
    Bind("ShowBannerTopRight", &GoogleAdMobController::ShowBannerTopRight);
    Bind("HideAdmobBanner", &GoogleAdMobController::HideAdmobBanner);
    Bind("ShowAdmobRect", &GoogleAdMobController::ShowAdmobRect);
    Bind("HideAdmobRect", &GoogleAdMobController::HideAdmobRect);
    Bind("DestroyBannerAd", &GoogleAdMobController::DestroyBannerAd);
    Bind("DestroyRectBannerAd", &GoogleAdMobController::DestroyRectBannerAd);
    Bind("ShowInterstitialAd", &GoogleAdMobController::ShowInterstitialAd);
    Bind("ShowDynamicInterstitialAd", &GoogleAdMobController::ShowDynamicInterstitialAd);
    Bind("DestroyInterstitialAd", &GoogleAdMobController::DestroyInterstitialAd);
    Bind("ShowRewardedVideoAd", &GoogleAdMobController::ShowRewardedVideoAd);
    Bind("SimpleEvent", &GoogleAdMobController::SimpleEvent);
}

void GoogleAdMobController::Awake() {
    if (Instance && Instance.get() != this) {
        // A later copy (a scene that carries its own controller, loaded again): the first one
        // keeps its ads; this one goes before it starts anything.
        duplicate_ = true;
        // The whole object goes, not just this component. Instance stays with the first
        // controller, and duplicate_ keeps Start idle if it still runs on this copy.
        gameObject().scene().Destroy(&gameObject());
        return;
    }
    Instance = tw::SharedHandle<GoogleAdMobController>(SharedAs<GoogleAdMobController>());
    gameObject().MarkDontDestroyOnLoad();
}

void GoogleAdMobController::Start() {
    // A second pass would begin another initialisation and another retry timer.
    if (duplicate_ || startedUp_) return;
    startedUp_ = true;
    // The limit is exclusive: a device reporting 1500 MB gets ads, one reporting 1499 MB does not.
    // The request methods test this flag before they create or load anything.
    RamCheck = tw::Device::systemMemorySizeMB() > 1499;
    // The ids are swapped before BeginStartUp can run, since each request reads its id field at
    // the moment it is made.
    if (testAds) {
        BannerAdID = kTestBannerUnit;
        RectBannerAdID = kTestBannerUnit;
        interstitialAdID = kTestInterstitialUnit;
        // A test build must never ask a live unit for an ad: the dynamic slot gets the test unit too.
        DynamicinterstitialAdID = kTestInterstitialUnit;
        rewardedAdID = kTestRewardedUnit;
    }
    // These settings are made before Initialise is called, so they are in place before the first
    // ad request.
    ads::MobileAds::SetiOSAppPauseOnBackground(true);
    ads::RequestConfiguration configuration;
    configuration.tagForChildDirectedTreatment = ads::TagForChildDirectedTreatment::Unspecified;
    ads::MobileAds::SetRequestConfiguration(configuration);
    // The block list is known before any banner is asked for.
    BlockedDevices();
    // No ad request goes out before the player's consent answer is known.
    if (GDPRScript::FlowPending())
        StartCoroutine(StartUpAfterConsent());
    else
        BeginStartUp();
    // Reached in the same call even while consent is pending, because the coroutine waits on its
    // own and does not hold up Start.
    isAppOpen = true;
    tw::Device::SetSleepTimeout(-1);
}

// Checks once a frame. A consent flow that fails or turns out not to be needed also counts as
// ended, so ads still start after a consent error.
tw::Routine GoogleAdMobController::StartUpAfterConsent() {
    while (GDPRScript::FlowPending()) co_await tw::WaitForNextFrame{};
    BeginStartUp();
}

// Both paths out of Start meet here, so the retry timer starts counting after consent and not
// while the player is still reading the form.
void GoogleAdMobController::BeginStartUp() {
    Initialise();
    StartCoroutine(RetryInitialise());
}

void GoogleAdMobController::Initialise() {
    // The network may hold this callback longer than the controller lives. A weak pointer lets the
    // controller go, where a shared one would keep it alive until the answer came.
    std::weak_ptr<GoogleAdMobController> weak =
        std::static_pointer_cast<GoogleAdMobController>(shared_from_this());
    ads::MobileAds::Initialize([weak](ads::InitializationStatus status) {
        // Worker thread: nothing of the controller is touched here.
        ads::MobileAdsEventExecutor::ExecuteInUpdate([weak, status] {
            // Two tests are needed: lock tells whether the memory still exists, IsDestroyed
            // whether the engine has already removed a component that someone still holds.
            auto self = weak.lock();
            if (self && !self->IsDestroyed()) self->HandleInitCompleteAction(status);
        });
    });
}

// Allows one further attempt and no more: it does not loop, and it ends quietly if the first
// attempt has answered by the time the wait is over.
tw::Routine GoogleAdMobController::RetryInitialise() {
    co_await tw::WaitForSecondsRealtime{static_cast<float>(initialiseRetrySeconds)};
    if (initialised_) co_return;
    tw::Log::Error("Ad network initialisation did not complete; trying once more.");
    Initialise();
}

// Sets off the first round of requests. Without the initialised_ test, two answers would start two
// rounds, and the banners would be torn down and requested again.
void GoogleAdMobController::HandleInitCompleteAction(const ads::InitializationStatus&) {
    if (initialised_) return;  // the retry and the first try may both answer
    initialised_ = true;
    tw::Log::Info("Initialization complete.");
    PrintStatus("Initialization complete.");
    StartCoroutine(InitializeFullScreenAds());
}

// Spreads the first requests out so that they do not all start in one frame. With a delay of 2
// seconds the banner is asked for after about 2, the rectangle after 4, the interstitial after 6,
// the dynamic one after 8 and the rewarded ad after 10. Each request makes its own checks, so a
// skipped slot does not stop the ones behind it.
tw::Routine GoogleAdMobController::InitializeFullScreenAds() {
    co_await tw::WaitForEndOfFrame{};
    co_await tw::WaitForSeconds{adRequestDealy};
    RequestBannerAd();
    co_await tw::WaitForSeconds{adRequestDealy};
    RequestRectBannerAd();
    co_await tw::WaitForSeconds{adRequestDealy};
    RequestAndLoadInterstitialAd();
    co_await tw::WaitForSeconds{adRequestDealy};
    RequestAndLoadDynamicInterstitialAd();
    co_await tw::WaitForSeconds{adRequestDealy};
    RequestAndLoadRewardedAd();
    co_await tw::WaitForSeconds{adRequestDealy};
    co_await tw::WaitForEndOfFrame{};
}

// Works the flag out afresh from the list, so an empty list blocks nothing. Entries must equal the
// model exactly, including case: "ABC-1" does not block "abc-1". The two banner requests obey this
// flag; interstitial and rewarded loads do not look at it.
void GoogleAdMobController::BlockedDevices() {
    deviceModel = tw::Device::deviceModel();
    isBannerAdBlocked_ = false;
    for (const std::string& entry : BlockDevices)
        if (entry == deviceModel) isBannerAdBlocked_ = true;
}

ads::AdRequest GoogleAdMobController::CreateAdRequest() const {
    return ads::AdRequest{{kSampleKeyword}};
}

void GoogleAdMobController::PrintStatus(const std::string& message) const {
    tw::Log::Info(message);
}

void GoogleAdMobController::SimpleEvent(std::string eventStr) {
    if (!isFirebaseReady) return;
    // A standard exception from analytics ends as a log line, so a failed event does not interrupt
    // the button or screen that sent it.
    try {
        AnalyticsEvents::LogEvent(eventStr);
    } catch (const std::exception& e) {
        tw::Log::Error(e.what());
    }
}

void GoogleAdMobController::HandleMediationTestSuiteDismissed() {
    tw::Log::Info("HandleMediationTestSuiteDismissed event received");
}

// Read from the preferences on each call and not cached, so a change counts from the next check
// on. A missing key reads as 0, and only the value 1 means removed.
bool GoogleAdMobController::AdsRemoved() {
    return tw::PlayerPrefs::GetInt(PrefKeys::Removeads, 0) == 1;
}

// Releases the ads that removal covers. The rewarded ad is left alone, because its load and show
// methods do not depend on AdsRemoved.
void GoogleAdMobController::DropRemovedAds() {
    DestroyBannerAd();
    DestroyRectBannerAd();
    // The loop goes over the addresses of the members, so reset empties the real slots and not
    // copies of them. A load still in flight may fill a slot afterwards; ShowInterstitial checks
    // AdsRemoved again and keeps such an ad off the screen.
    for (std::shared_ptr<ads::InterstitialAd>* slot : {&interstitialAd, &dynamicinterstitialAd}) {
        if (*slot) (*slot)->Destroy();
        slot->reset();
    }
}

// Needs the controller to be owned by a shared pointer already, so it must not be called from the
// constructor, where shared_from_this throws.
std::weak_ptr<GoogleAdMobController> GoogleAdMobController::Weak() {
    return std::static_pointer_cast<GoogleAdMobController>(shared_from_this());
}

// The common way back from a network callback. The action receives the controller as a reference,
// so callers need not capture this, which could dangle by the time the action runs.
void GoogleAdMobController::Post(std::weak_ptr<GoogleAdMobController> weak,
                                 std::function<void(GoogleAdMobController&)> action) {
    ads::MobileAdsEventExecutor::ExecuteInUpdate([weak, action = std::move(action)] {
        // Holding the shared pointer in self keeps the controller's memory valid until the action
        // returns, even if the action leads to its destruction.
        auto self = weak.lock();
        if (self && !self->IsDestroyed()) action(*self);
    });
}

void GoogleAdMobController::Raise(const std::vector<tw::Listener>& hook) const {
    // As a result, a listener added during the call is first told next time, and one removed
    // during the call is still told this time.
    const std::vector<tw::Listener> copy = hook;  // a listener may change the list
    for (const tw::Listener& l : copy) l.Fire();
}

// ---- Banners ----------------------------------------------------------------------------

void GoogleAdMobController::SubscribeBanner(const std::shared_ptr<ads::BannerView>& view, bool topRight) {
    // Serves both views: topRight says whose flags to update, true for the banner and false for
    // the rectangle, which has no loaded flag. Call it before LoadAd, or the result of the load
    // could arrive with nobody listening.
    auto weak = Weak();
    view->OnBannerAdLoaded += [weak, topRight] {
        Post(weak, [topRight](GoogleAdMobController& c) {
            if (topRight) {
                c.bannerloaded = true;
                c.bannerFailed_ = false;
            } else {
                c.rectFailed_ = false;
            }
            c.PrintStatus("Banner ad loaded.");
            c.Raise(c.OnAdLoadedEvent);
        });
    };
    view->OnBannerAdLoadFailed += [weak, topRight](ads::LoadAdError error) {
        Post(weak, [topRight, error](GoogleAdMobController& c) {
            if (topRight) {
                c.bannerloaded = false;
                // The failure is only noted. A new request waits for ShowAdmobBanner and its
                // minimum interval, so repeated failures cannot turn into a tight loop of
                // requests.
                c.bannerFailed_ = true;
            } else {
                c.rectFailed_ = true;
            }
            c.PrintStatus("Banner ad failed to load with error: " + error.message);
            c.Raise(c.OnAdFailedToLoadEvent);
        });
    };
    view->OnAdImpressionRecorded += [weak] {
        Post(weak, [](GoogleAdMobController& c) { c.PrintStatus("Banner ad recorded an impression."); });
    };
    view->OnAdClicked += [weak] {
        Post(weak, [](GoogleAdMobController& c) { c.PrintStatus("Banner ad recorded a click."); });
    };
    view->OnAdFullScreenContentOpened += [weak] {
        Post(weak, [](GoogleAdMobController& c) {
            c.PrintStatus("Banner ad opening.");
            c.Raise(c.OnAdOpeningEvent);
        });
    };
    view->OnAdFullScreenContentClosed += [weak] {
        Post(weak, [](GoogleAdMobController& c) {
            c.PrintStatus("Banner ad closed.");
            c.Raise(c.OnAdClosedEvent);
        });
    };
    view->OnAdPaid += [weak](ads::AdValue value) {
        Post(weak, [value](GoogleAdMobController& c) {
            c.PrintStatus(PaidLine("Banner ad received a paid event.", value));
        });
    };
}

void GoogleAdMobController::RequestBannerAd() {
    PrintStatus("Requesting Banner ad.");
    if (!RamCheck || isBannerAdBlocked_ || AdsRemoved()) return;
    // Removes the old view first so that two banners never overlap. This also clears
    // isbannerVisible, which is why that flag is set at the end.
    DestroyBannerAd();
    bannerView = ads::BannerView::Create(BannerAdID, ads::AdSize::Banner(), ads::AdPosition::TopRight);
    SubscribeBanner(bannerView, true);
    bannerFailed_ = false;
    // The retry interval counts from the request and not from the failure, so a load that takes
    // long to fail uses up part of the wait.
    bannerRequestedAt_ = tw::Time::realtimeSinceStartup();
    bannerView->LoadAd(CreateAdRequest());
    // A new banner view is on screen without a call to Show, so the flag has to say so. Otherwise
    // HideAdmobBanner would take it for hidden and do nothing.
    isbannerVisible = true;
}

void GoogleAdMobController::RequestRectBannerAd() {
    if (!RamCheck || isBannerAdBlocked_ || AdsRemoved()) return;
    PrintStatus("Requesting Banner ad.");
    DestroyRectBannerAd();
    rectBannerView =
        ads::BannerView::Create(RectBannerAdID, ads::AdSize::MediumRectangle(), ads::AdPosition::BottomRight);
    SubscribeBanner(rectBannerView, false);
    rectFailed_ = false;
    rectRequestedAt_ = tw::Time::realtimeSinceStartup();
    rectBannerView->LoadAd(CreateAdRequest());
    // The rectangle is loaded ahead but kept out of sight until ShowAdmobRect asks for it, unlike
    // the top banner, which may appear as soon as it has loaded.
    rectBannerView->Hide();
}

void GoogleAdMobController::ShowAdmobBanner() {
    // Once ads are removed, a show call hides instead, so a banner created earlier leaves the
    // screen the next time some screen asks for it.
    if (AdsRemoved()) {
        HideAdmobBanner();
        return;
    }
    // A banner whose load failed is asked for again when it is next wanted, not more than once a minute.
    if (bannerView && bannerFailed_ &&
        tw::Time::realtimeSinceStartup() - bannerRequestedAt_ >= bannerRetrySeconds) {
        // Saved before the request, because RequestBannerAd sets isbannerVisible to true. A banner
        // that was already visible falls through to the next test, which then has nothing to do.
        const bool wasVisible = isbannerVisible;
        RequestBannerAd();
        if (!wasVisible) return;  // the new view is up and counts as shown
    }
    if (bannerView && !isbannerVisible) {
        // The position is set before Show, so the banner does not appear in one place and then
        // jump to another.
        bannerView->SetPosition(ads::AdPosition::TopRight);
        isbannerVisible = true;
        bannerView->Show();
    }
}

// Same effect as ShowAdmobBanner, which already places the view at the top right.
void GoogleAdMobController::ShowBannerTopRight() {
    ShowAdmobBanner();
}

// Keeps the view and its ad, so showing it again needs no new request. DestroyBannerAd is the
// method that gives them up.
void GoogleAdMobController::HideAdmobBanner() {
    if (bannerView && isbannerVisible) {
        isbannerVisible = false;
        bannerView->Hide();
    }
}

void GoogleAdMobController::ShowAdmobRect() {
    if (AdsRemoved()) {
        HideAdmobRect();
        return;
    }
    // Say the interval is 60 seconds and a request made at 100 failed: a show call at 130 leaves
    // the failed view in place, one at 160 replaces it.
    if (rectBannerView && rectFailed_ &&
        tw::Time::realtimeSinceStartup() - rectRequestedAt_ >= bannerRetrySeconds) {
        RequestRectBannerAd();
        // The replacement view starts hidden, so the flag must be false for the block below to
        // show it. This is the reverse of the top banner, whose new view counts as shown.
        isRectbannerVisible = false;
    }
    if (rectBannerView && !isRectbannerVisible) {
        isRectbannerVisible = true;
        rectBannerView->Show();
    }
}

void GoogleAdMobController::HideAdmobRect() {
    if (rectBannerView && isRectbannerVisible) {
        isRectbannerVisible = false;
        rectBannerView->Hide();
    }
}

// Destroy has to come first: reset only gives up this pointer, while Destroy takes the view itself
// down. With the pointer empty, show and hide calls do nothing until the next request.
void GoogleAdMobController::DestroyBannerAd() {
    if (!bannerView) return;
    bannerView->Destroy();
    bannerView.reset();
    isbannerVisible = false;
    bannerloaded = false;
}

void GoogleAdMobController::DestroyRectBannerAd() {
    if (!rectBannerView) return;
    rectBannerView->Destroy();
    rectBannerView.reset();
    isRectbannerVisible = false;
}

// ---- Interstitials ----------------------------------------------------------------------

void GoogleAdMobController::LoadInterstitial(bool dynamic) {
    // One body handles both interstitial slots. The dynamic argument selects the name, loading
    // flag, unit id and member, so the two slots load independently and neither blocks the other.
    const std::string name = dynamic ? "DynamicInterstitial" : "Interstitial";
    PrintStatus("Requesting " + name + " ad.");
    if (!RamCheck || AdsRemoved()) return;
    // A reference, so that setting it below changes the member and not a local copy.
    bool& loading = dynamic ? dynamicLoading_ : interstitialLoading_;
    if (loading) return;  // one load in flight per slot; it fills the slot when it answers
    std::shared_ptr<ads::InterstitialAd>& slot = dynamic ? dynamicinterstitialAd : interstitialAd;
    // The slot stays empty until the load answers, and show calls in the meantime report that the
    // ad is not ready.
    if (slot) {
        slot->Destroy();
        slot.reset();
    }
    // Set before Load is called, because the answer clears it and could already be queued when
    // Load returns.
    loading = true;
    ads::InterstitialAd::Load(
        dynamic ? DynamicinterstitialAdID : interstitialAdID, CreateAdRequest(),
        [weak = Weak(), dynamic, name](std::shared_ptr<ads::InterstitialAd> ad,
                                       std::optional<ads::LoadAdError> error) {
            Post(weak, [dynamic, name, ad, error](GoogleAdMobController& c) {
                // The handlers below hold this weak pointer. The controller owns the ad and the ad
                // owns its handlers, so a shared pointer in them would form a cycle and neither
                // would ever be freed.
                auto weak = c.Weak();
                (dynamic ? c.dynamicLoading_ : c.interstitialLoading_) = false;
                // The loading flag is already cleared at this point, so a failure does not lock
                // the slot: the next show call can start a new load.
                if (error) {
                    c.PrintStatus(name + " ad failed to load with error: " + error->message);
                    return;
                }
                if (!ad) {
                    c.PrintStatus(name + " ad failed to load.");
                    return;
                }
                c.PrintStatus(name + " ad loaded.");
                std::shared_ptr<ads::InterstitialAd>& slot =
                    dynamic ? c.dynamicinterstitialAd : c.interstitialAd;
                if (slot) slot->Destroy();
                slot = ad;
                ad->OnAdFullScreenContentOpened += [weak, name] {
                    Post(weak, [name](GoogleAdMobController& m) {
                        m.PrintStatus(name + " ad opening.");
                        m.Raise(m.OnAdOpeningEvent);
                    });
                };
                ad->OnAdFullScreenContentClosed += [weak, name, dynamic] {
                    Post(weak, [name, dynamic](GoogleAdMobController& m) {
                        m.PrintStatus(name + " ad closed.");
                        // Comes before the listeners, so a listener that asks for a load finds one
                        // in flight and does not start a second. If ads were removed meanwhile,
                        // LoadInterstitial returns without a request.
                        m.LoadInterstitial(dynamic);
                        m.Raise(m.OnAdClosedEvent);
                    });
                };
                ad->OnAdImpressionRecorded += [weak, name] {
                    Post(weak, [name](GoogleAdMobController& m) {
                        m.PrintStatus(name + " ad recorded an impression.");
                    });
                };
                ad->OnAdClicked += [weak, name] {
                    Post(weak,
                         [name](GoogleAdMobController& m) { m.PrintStatus(name + " ad recorded a click."); });
                };
                // Nothing is reloaded here. The ad stays in its slot, and if it can no longer be
                // shown, the next ShowInterstitial call requests its replacement.
                ad->OnAdFullScreenContentFailed += [weak, name](ads::AdError e) {
                    Post(weak, [name, e](GoogleAdMobController& m) {
                        m.PrintStatus(name + " ad failed to show with error: " + e.message);
                    });
                };
                ad->OnAdPaid += [weak, name](ads::AdValue v) {
                    Post(weak, [name, v](GoogleAdMobController& m) {
                        m.PrintStatus(PaidLine((name + " ad received a paid event.").c_str(), v));
                    });
                };
            });
        });
}

void GoogleAdMobController::ShowInterstitial(bool dynamic) {
    if (AdsRemoved()) return;
    const std::shared_ptr<ads::InterstitialAd>& slot = dynamic ? dynamicinterstitialAd : interstitialAd;
    if (slot && slot->CanShowAd()) {
        slot->Show();
        return;
    }
    PrintStatus("Interstitial ad is not ready yet.");
    // This only fills the slot for a later call. The ad does not pop up when the load completes,
    // by which time the player may be in the middle of something else.
    Post(Weak(), [dynamic](GoogleAdMobController& c) { c.LoadInterstitial(dynamic); });
}

void GoogleAdMobController::RequestAndLoadInterstitialAd() {
    LoadInterstitial(false);
}
void GoogleAdMobController::RequestAndLoadDynamicInterstitialAd() {
    LoadInterstitial(true);
}
// The argument is ignored.
void GoogleAdMobController::ShowInterstitialAd(int) {
    ShowInterstitial(false);
}
void GoogleAdMobController::ShowDynamicInterstitialAd(int) {
    ShowInterstitial(true);
}

bool GoogleAdMobController::CanShowIntestitialAd() const {
    return interstitialAd && interstitialAd->CanShowAd();
}

// The counter must have passed 1: with a ready ad, a count of 1 still gives false and 2 gives
// true. The counter is static, so it belongs to the run and not to one controller.
bool GoogleAdMobController::CanShowIntestitialAdActivityCheck() const {
    return CanShowIntestitialAd() && activityCounter > 1;
}

void GoogleAdMobController::DestroyInterstitialAd() {
    if (interstitialAd) interstitialAd->Destroy();
}

// ---- Rewarded ---------------------------------------------------------------------------

void GoogleAdMobController::RequestAndLoadRewardedAd() {
    // AdsRemoved is deliberately absent from this test: the player chooses to watch a rewarded ad,
    // so it stays available after the others are removed.
    if (!RamCheck) return;
    // Unlike an interstitial, the ad already held stays in its slot while the new one loads, and
    // it remains there if the load fails.
    if (rewardedLoading_) return;  // one load in flight
    PrintStatus("Requesting Rewarded ad.");
    rewardedLoading_ = true;
    ads::RewardedAd::Load(
        rewardedAdID, CreateAdRequest(),
        [weak = Weak()](std::shared_ptr<ads::RewardedAd> ad, std::optional<ads::LoadAdError> error) {
            Post(weak, [ad, error](GoogleAdMobController& c) {
                auto weak = c.Weak();
                c.rewardedLoading_ = false;
                if (error) {
                    c.PrintStatus("Rewarded ad failed to load with error: " + error->message);
                    return;
                }
                if (!ad) {
                    c.PrintStatus("Rewarded ad failed to load.");
                    return;
                }
                c.PrintStatus("Rewarded ad loaded.");
                // The old ad goes before the new one takes its place, with its subscriptions.
                if (c.rewardedAd) c.rewardedAd->Destroy();
                c.rewardedAd = ad;
                ad->OnAdFullScreenContentOpened += [weak] {
                    Post(weak, [](GoogleAdMobController& m) {
                        // Stays true from opening until the reward is paid, or until the ad closes
                        // without one.
                        m.RewardedAdsShown = true;
                        m.PrintStatus("Rewarded ad opening.True");
                        m.Raise(m.OnAdOpeningEvent);
                    });
                };
                ad->OnAdFullScreenContentClosed += [weak] {
                    Post(weak, [](GoogleAdMobController& m) {
                        m.PrintStatus("Rewarded ad closed.");
                        // Suppose show 3 closes while the last granted show is 2: RewardedAdsShown
                        // goes back to false. Should the reward for show 3 arrive after the close,
                        // OnRewardEarned still pays it, since it compares show numbers only.
                        m.rewardedShowing_ = false;
                        // Closed before the reward: nothing is owed, and nothing counts as shown.
                        if (m.rewardedGrantedShowId_ != m.rewardedShowId_) m.RewardedAdsShown = false;
                        // Started before the listeners run, so a listener that requests a rewarded
                        // ad meets the loading flag and adds no second load.
                        m.RequestAndLoadRewardedAd();
                        m.Raise(m.OnAdClosedEvent);
                    });
                };
                ad->OnAdImpressionRecorded += [weak] {
                    Post(weak, [](GoogleAdMobController& m) {
                        m.PrintStatus("Rewarded ad recorded an impression.");
                    });
                };
                ad->OnAdClicked += [weak] {
                    Post(weak,
                         [](GoogleAdMobController& m) { m.PrintStatus("Rewarded ad recorded a click."); });
                };
                ad->OnAdFullScreenContentFailed += [weak](ads::AdError e) {
                    Post(weak, [e](GoogleAdMobController& m) {
                        // A failed show may bring no close event. If the flag stayed set,
                        // ShowRewardedVideoAd would refuse every later video.
                        m.rewardedShowing_ = false;
                        m.PrintStatus("Rewarded ad failed to show with error: " + e.message);
                    });
                };
                ad->OnAdPaid += [weak](ads::AdValue v) {
                    Post(weak, [v](GoogleAdMobController& m) {
                        m.PrintStatus(PaidLine("Rewarded ad received a paid event.", v));
                    });
                };
            });
        });
}

void GoogleAdMobController::ShowRewardedVideoAd() {
    if (rewardedShowing_) return;  // one video at a time
    if (rewardedAd && rewardedAd->CanShowAd()) {
        rewardedShowing_ = true;
        // Numbers this show and captures the number by value, so a late reward event still names
        // the show it belongs to, even after another has begun.
        const int showId = ++rewardedShowId_;
        // The amount and type reported by the network are ignored; Option alone decides what the
        // player gets.
        rewardedAd->Show([weak = Weak(), showId](ads::Reward) {
            Post(weak, [showId](GoogleAdMobController& c) { c.OnRewardEarned(showId); });
        });
        return;
    }
    PrintStatus("Rewarded ad is not ready yet.");
    // Prepares an ad for the next attempt. The player has to ask again, as the finished load does
    // not start the video.
    Post(Weak(), [](GoogleAdMobController& c) { c.RequestAndLoadRewardedAd(); });
}

void GoogleAdMobController::OnRewardEarned(int showId) {
    if (showId == rewardedGrantedShowId_) return;  // a second reward event for the same show
    // Recorded before anything is paid. If show 3 reports its reward twice, the first event stores
    // 3 and pays, and the second finds 3 and returns.
    rewardedGrantedShowId_ = showId;
    // Listeners are told before the payout, so they still see the Option code that
    // OnRewardedVideoComplete is about to use and clear.
    Raise(OnUserEarnedRewardEvent);
    OnRewardedVideoComplete();
}

void GoogleAdMobController::OnRewardedVideoComplete() {
    // Option is read from the registered controller where there is one, so a call on another copy
    // settles the same request. The local copy in code then decides the grant, whatever the called
    // screens do to Option.
    GoogleAdMobController* registered = Instance ? Instance.get() : this;
    const int code = registered->Option;
    // The screen that asked may have been unloaded since: its handle then reads as gone, and the
    // reward is dropped with one line rather than granted to a destroyed object.
    auto grant = [](const char* method) {
        // The main menu is tried first, by method name. Only the kart unlock has a second home, a
        // garage in the active scene; the other names go straight to the log line when the menu is
        // gone.
        if (MainmenuHandler::instance && MainmenuHandler::instance->HasMethod(method)) {
            MainmenuHandler::instance->CallMethod(method);
            return;
        }
        if (std::string(method) == "UnlockKartWithRewardedAd")
            if (tw::Scene* scene = tw::SceneManager::ActiveScene())
                if (auto* garage = scene->FindObjectOfType<GarageController>()) {
                    garage->UnlockKartWithRewardedAd();
                    return;
                }
        tw::Log::Error(std::string("Reward dropped: the screen that asked for it has closed (") + method +
                       ")");
    };
    // A standard exception from a screen is logged and the method carries on to clear Option, so a
    // grant that failed halfway is not repeated by the next reward.
    try {
        // At most one of these tests matches, since code does not change. A code of 0, or one not
        // listed such as 7, grants nothing and logs nothing.
        if (code == 1) grant("RemoveAdsCounterIncrementer");
        if (code == 2) grant("DailyReward");
        if (code == 3) {
            if (GameManager::instance)
                GameManager::instance->DoubleCoinsRewarded();
            else
                tw::Log::Error("Reward dropped: the race that asked for double coins has closed");
        }
        if (code == 4) grant("UnlockKartWithRewardedAd");
    } catch (const std::exception& e) {
        tw::Log::Error(e.what());
    }
    // The code is spent with its grant, so a stray reward later grants nothing.
    registered->Option = 0;
    RewardedAdsShown = false;
    PrintStatus(RewardedAdsShown ? "True" : "False");
}

// Clears the static state. With an old Instance left in place, the next controller would take
// itself for a duplicate in Awake and remove itself.
void GoogleAdMobController::Reset() {
    Instance.reset();
    activityCounter = 0;
}

TW_REGISTER_RESET(GoogleAdMobController::Reset);
