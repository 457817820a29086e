// The two interstitial slots, ShowAds panels, and the overlay the player sees.
#include "ads/ShowAds.h"
#include "engine/AudioSource.h"
#include "engine/PlayerPrefs.h"
#include "engine/ui/UiSystem.h"
#include "race/PlayerData.h"
#include "sdk/ads/InterstitialAd.h"
#include "tests/ads/AdsFixture.h"

using namespace adtest;
using sdk::ads::AdNetwork;
using Result = sdk::ads::UnitBehaviour::Result;

namespace {
class Interstitials : public AdsTest {
  protected:
    // Counts asks to show from both slots together. The network logs these under a format of their
    // own, apart from the loads.
    int Shows() { return AdNetwork::CountRequests("interstitial-show"); }
    // Counts the loads for one unit. The format is compared as a whole, so "interstitial-show"
    // entries are not mixed in.
    int Loads(const std::string& unit) {
        int n = 0;
        for (const auto& r : AdNetwork::Requests()) n += r.format == "interstitial" && r.unitId == unit;
        return n;
    }
    // A fatal failure in here ends only this helper, and the calling test carries on.
    void CloseOverlay() {
        ASSERT_NE(Overlay(), nullptr);
        // The countdown is run to its end first, because an interstitial's close button appears
        // only then. Settle afterwards gives the closing events and the reload they cause time to
        // arrive.
        Overlay()->Skip();
        Overlay()->Close();
        Settle();
    }
};

TEST_F(Interstitials, AReadyAdShowsAsAModalOverlayThatSilencesTheGameUntilClosed) {
    GoogleAdMobController& c = BootAndLoad();
    ASSERT_TRUE(c.CanShowIntestitialAd());
    tw::LogCapture log;
    c.ShowInterstitialAd(0);
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_TRUE(tw::AudioListener::pause());
    // Every touch lands on the overlay, wherever it is.
    tw::Scene& scene = *tw::SceneManager::ActiveScene();
    // Two opposite corners and the middle of the screen.
    for (glm::vec2 p : {glm::vec2(5, 5), glm::vec2(640, 360), glm::vec2(1275, 715)}) {
        tw::Widget* hit = tw::UiSystem::HitTest(scene, p);
        ASSERT_NE(hit, nullptr);
        // The hit may be the overlay's own object or anything below it, so both are accepted.
        EXPECT_TRUE(hit->gameObject().IsDescendantOf(&Overlay()->gameObject()) ||
                    &hit->gameObject() == &Overlay()->gameObject());
    }
    // The close button waits for the countdown.
    EXPECT_FALSE(Overlay()->closeButton->activeSelf());
    ASSERT_TRUE(Pump([] { return Overlay()->countdownOver(); }, 60));
    EXPECT_TRUE(Overlay()->closeButton->activeSelf());
    // The ad's events come from a worker thread, so the log is read only after they have had time
    // to arrive.
    Settle();
    EXPECT_TRUE(log.Contains("Interstitial ad opening."));
    EXPECT_TRUE(log.Contains("Interstitial ad recorded an impression."));
    // The text stops after the value on purpose, so whatever the line says next is left open.
    EXPECT_TRUE(log.Contains("Interstitial ad received a paid event. (currency: USD, value: 25000"));
    // Goes through the real button instead of calling Close, so the button's wiring is covered as
    // well.
    Overlay()->closeButton->GetComponent<tw::Button>()->Click();
    Settle();
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_FALSE(tw::AudioListener::pause());
    EXPECT_TRUE(log.Contains("Interstitial ad closed."));
    // Exactly one reload follows, and the slot is ready again with no show asked for.
    EXPECT_EQ(Loads(kInterstitial), 2);
    EXPECT_TRUE(c.CanShowIntestitialAd());
    EXPECT_FALSE(c.CanShowIntestitialAdActivityCheck());
}

TEST_F(Interstitials, AShowBeforeTheLoadAnswersStartsNoSecondLoad) {
    // Starts from a copy of the defaults, so only the latency differs and the other units keep
    // theirs.
    network.units[kInterstitial] = network.defaults;
    network.units[kInterstitial].latency = 0.3;
    GoogleAdMobController& c = Boot();
    // Waits until the load has been asked for, not until it is answered. The two shows below have
    // to fall inside that gap of 0.3.
    ASSERT_TRUE(Pump([&] { return Loads(kInterstitial) == 1; }));
    tw::LogCapture log;
    c.ShowInterstitialAd(0);
    c.ShowInterstitialAd(0);
    // Kept short so that the load is still unanswered when the counts are read.
    Settle(2);
    EXPECT_EQ(log.Count("Interstitial ad is not ready yet."), 2);
    EXPECT_EQ(Loads(kInterstitial), 1);  // the one in flight fills the slot
    ASSERT_TRUE(Pump([&] { return c.CanShowIntestitialAd(); }));
    // The two early shows are dropped, not queued: nothing opens when the ad finally arrives.
    EXPECT_EQ(Shows(), 0);
}

struct FailureCase {
    const char* name;
    Result result;
    const char* logLine;
};
class InterstitialFailures : public Interstitials, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(InterstitialFailures, AreLoggedNothingShowsAndTheNextShowRequestRetries) {
    network.units[kInterstitial] = network.defaults;
    network.units[kInterstitial].result = GetParam().result;
    // Capturing starts before the controller boots because the two load failures are logged during
    // start-up, before any show.
    tw::LogCapture log;
    GoogleAdMobController& c = BootAndLoad();
    c.ShowInterstitialAd(0);
    Settle();
    EXPECT_TRUE(log.Contains(GetParam().logLine)) << GetParam().logLine;
    EXPECT_EQ(Overlay(), nullptr);
    // A show that fails must not leave the game silent, as there would be no closing to bring the
    // sound back.
    EXPECT_FALSE(tw::AudioListener::pause());
    c.ShowInterstitialAd(0);
    Settle();
    // With a failed load, start-up makes the first ask and each of the two shows finds the slot
    // empty and asks again, giving 3. With a failed show, the start-up load does fill the slot,
    // and the two shows together lead to only one more load, giving 2.
    EXPECT_EQ(Loads(kInterstitial), GetParam().result == Result::ShowFailure ? 2 : 3);
}
INSTANTIATE_TEST_SUITE_P(
    Ads, InterstitialFailures,
    ::testing::Values(FailureCase{"NoFill", Result::NoFill,
                                  "Interstitial ad failed to load with error: No fill."},
                      FailureCase{"LoadFailure", Result::LoadFailure,
                                  "Interstitial ad failed to load with error: Internal error."},
                      FailureCase{"ShowFailure", Result::ShowFailure,
                                  "Interstitial ad failed to show with error: The ad could not be shown."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Interstitials, ANewLoadDestroysTheOldAdSoItsEventsStop) {
    GoogleAdMobController& c = BootAndLoad();
    // Holding a shared pointer keeps the old ad alive, so it can still be inspected after the
    // controller has moved on to a new one.
    std::shared_ptr<sdk::ads::InterstitialAd> old = c.interstitialAd;
    c.RequestAndLoadInterstitialAd();
    EXPECT_TRUE(old->destroyed());
    // With its handlers gone, a late closing event from the old ad can no longer reach the
    // controller and disturb the new one.
    EXPECT_FALSE(old->OnAdFullScreenContentClosed.HasHandlers());
    ASSERT_TRUE(Pump([&] { return c.CanShowIntestitialAd(); }));
    EXPECT_NE(c.interstitialAd, old);
}

TEST_F(Interstitials, TheDynamicSlotKeepsItselfReadyAndShowsOnlyWhenAsked) {
    GoogleAdMobController& c = BootAndLoad();
    ASSERT_TRUE(c.dynamicinterstitialAd && c.dynamicinterstitialAd->CanShowAd());
    tw::LogCapture log;
    c.ShowDynamicInterstitialAd(0);
    ASSERT_NE(Overlay(), nullptr);
    CloseOverlay();
    EXPECT_TRUE(log.Contains("DynamicInterstitial ad closed."));
    // One load at start-up and one after closing. The main slot stays at one, since only the slot
    // that was shown is filled again.
    EXPECT_EQ(Loads(kDynamic), 2);
    EXPECT_EQ(Loads(kInterstitial), 1);
}

TEST_F(Interstitials, ThePausePanelAsksOnEverySecondOpeningOtherPanelsOnEveryOne) {
    GoogleAdMobController& c = BootAndLoad();
    tw::Scene& scene = *tw::SceneManager::ActiveScene();
    tw::GameObject* pause = scene.CreateObject("PausePanel");
    // The panel is switched off before ShowAds is added, so that adding it does not count as an
    // opening. The first opening is the one in the loop.
    pause->SetActive(false);
    pause->AddComponent<ShowAds>();
    tw::GameObject* fail = scene.CreateObject("FailPanel");
    fail->SetActive(false);
    fail->AddComponent<ShowAds>();
    std::vector<int> shownAfter;
    for (int i = 0; i < 4; ++i) {
        pause->SetActive(true);
        // Read before the overlay is closed, so it records what this opening alone led to.
        shownAfter.push_back(Shows());
        if (Overlay()) CloseOverlay();
        pause->SetActive(false);
        // The slot has to be full again before the next opening. Otherwise a missing show could
        // mean an empty slot instead of the every-second rule.
        ASSERT_TRUE(Pump([&] { return c.CanShowIntestitialAd(); }));
    }
    // Openings one and three show nothing; two and four show an ad each.
    EXPECT_EQ(shownAfter, (std::vector<int>{0, 1, 1, 2}));
    for (int i = 0; i < 2; ++i) {
        fail->SetActive(true);
        // The pause panel has already accounted for two shows, so the fail panel's openings bring
        // the total to 3 and then 4.
        EXPECT_EQ(Shows(), 3 + i);
        CloseOverlay();
        fail->SetActive(false);
        ASSERT_TRUE(Pump([&] { return c.CanShowIntestitialAd(); }));
    }
}

TEST_F(Interstitials, NoneIsAskedForOrShownOnceAdsAreRemoved) {
    // Stored before the controller boots, so that it already holds when start-up would ask for its
    // first ads.
    tw::PlayerPrefs::SetInt(PrefKeys::Removeads, 1);
    GoogleAdMobController& c = BootAndLoad();
    c.ShowInterstitialAd(0);
    c.ShowDynamicInterstitialAd(0);
    Settle();
    // This format covers both slots, so neither the main nor the dynamic unit may have been asked
    // for.
    EXPECT_EQ(AdNetwork::CountRequests("interstitial"), 0);
    EXPECT_EQ(Overlay(), nullptr);
}

}  // namespace
