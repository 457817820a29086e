// The controller's start-up: registration, the memory gate, test units, the block list, the timed
// requests and what happens when the network never answers.
#include "tests/ads/AdsFixture.h"

using namespace adtest;
using sdk::ads::AdNetwork;

namespace {
class StartUp : public AdsTest {};

// The order is two banners, two interstitials, then the rewarded ad, with the initialise request
// first. Later tests lean on this order when they wait for the rewarded request as a sign that
// start-up has asked for everything else.
TEST_F(StartUp, RequestsEveryFormatInOrderAFifthOfASecondApartAfterTheWorkerAnswers) {
    tw::LogCapture log;
    GoogleAdMobController& c = BootAndLoad();
    EXPECT_TRUE(c.initialised());
    const auto requests = AdNetwork::Requests();
    // A fatal assertion, because the loops below index requests by position and would read past
    // the end if an entry were absent.
    ASSERT_EQ(requests.size(), 6u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"initialise", ""},         {"banner", kBanner},
        {"banner", kRect},          {"interstitial", kInterstitial},
        {"interstitial", kDynamic}, {"rewarded", kRewarded}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(requests[i].format, expected[i].first) << i;
        EXPECT_EQ(requests[i].unitId, expected[i].second) << i;
    }
    // Starts at 2 so that each gap lies between two ad requests. The step from entry 0 to entry 1
    // depends on when the network answers the initialise, so it is left out. The tolerance is one
    // frame at sixty per second plus a little for rounding.
    for (size_t i = 2; i < requests.size(); ++i)
        EXPECT_NEAR(requests[i].gameTime - requests[i - 1].gameTime, 0.3, 1.0 / 60 + 1e-6) << i;
    // Starts at 1 to leave out the initialise entry, which asks for no ad.
    for (size_t i = 1; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].keywords, std::vector<std::string>{GoogleAdMobController::kSampleKeyword});
    EXPECT_EQ(log.Count("Initialization complete."), 2);
    EXPECT_TRUE(c.isbannerVisible);
    EXPECT_FALSE(c.isRectbannerVisible);
    EXPECT_EQ(tw::Device::sleepTimeout(), -1);
    EXPECT_TRUE(c.isAppOpen);
}

struct MemoryCase {
    int megabytes;
    bool passes;
};
class MemoryGate : public AdsTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(MemoryGate, BelowFifteenHundredMegabytesNoAdIsEverAskedFor) {
    tw::Device::OverrideMemory(GetParam().megabytes);
    GoogleAdMobController& c = Boot();
    // A condition that never holds makes Pump use up its whole allowance. That is needed here
    // because, below the gate, there is no request to wait for.
    Pump([] { return false; }, 150);  // well past the start-up routine
    EXPECT_EQ(c.RamCheck, GetParam().passes);
    const int asked = AdNetwork::CountRequests("banner") + AdNetwork::CountRequests("interstitial") +
                      AdNetwork::CountRequests("rewarded");
    // Five is two banners, two interstitials and one rewarded ad. Below the gate the sum has to be
    // zero, not merely smaller.
    EXPECT_EQ(asked, GetParam().passes ? 5 : 0);
    EXPECT_EQ(c.bannerView == nullptr, !GetParam().passes);
    // Only the 1499 case goes on from here. With enough memory the shows below would find loaded
    // ads and the counts would differ.
    if (GetParam().passes) return;
    // Below the gate every show finds nothing and the reload it asks for stops at the gate too.
    tw::LogCapture log;
    c.ShowInterstitialAd(0);
    c.ShowRewardedVideoAd();
    c.ShowAdmobRect();
    c.ShowAdmobBanner();
    Settle();
    EXPECT_EQ(AdNetwork::Requests().size(), 1u);  // the initialise alone
    // The four show calls together log this exactly twice.
    EXPECT_EQ(log.Count("is not ready yet."), 2);
    EXPECT_FALSE(c.isRectbannerVisible);
}
// The two values sit on either side of the limit: 1500 passes and 1499 does not, so the comparison
// has to include 1500 itself.
INSTANTIATE_TEST_SUITE_P(Ads, MemoryGate, ::testing::Values(MemoryCase{1500, true}, MemoryCase{1499, false}));

TEST_F(StartUp, TestBuildsAskOnlyThePublishedTestUnitsTheDynamicSlotIncluded) {
    // The flag goes in through the set-up callback so that it is in place when the controller
    // picks its units. The checks below read the controller's own ID fields and then what the
    // network was really asked for, so a field that was swapped too late would show up.
    GoogleAdMobController& c = BootAndLoad([](GoogleAdMobController& g) { g.testAds = true; });
    EXPECT_EQ(c.BannerAdID, GoogleAdMobController::kTestBannerUnit);
    EXPECT_EQ(c.RectBannerAdID, GoogleAdMobController::kTestBannerUnit);
    EXPECT_EQ(c.interstitialAdID, GoogleAdMobController::kTestInterstitialUnit);
    EXPECT_EQ(c.DynamicinterstitialAdID, GoogleAdMobController::kTestInterstitialUnit);
    EXPECT_EQ(c.rewardedAdID, GoogleAdMobController::kTestRewardedUnit);
    for (const auto& r : AdNetwork::Requests())
        if (r.format != "initialise") {
            // Calling rfind with position 0 tries only the start of the string, so a result of 0
            // means the unit begins with this prefix.
            EXPECT_EQ(r.unitId.rfind("ca-app-pub-3940256099942544/", 0), 0u) << r.unitId;
        }
}

// The name becomes the test's suffix, the list goes into BlockDevices, and the model is what the
// device claims to be.
struct BlockCase {
    const char* name;
    std::vector<std::string> list;
    const char* model;
    bool blocked;
};
class BlockList : public AdsTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockList, ABlockedModelIsKnownBeforeTheFirstRequestAndGetsNoBanner) {
    const BlockCase& b = GetParam();
    tw::Device::OverrideModel(b.model);
    // The model override and the list are both set before the controller starts, since the answer
    // is checked straight after Boot.
    GoogleAdMobController& c = Boot([&](GoogleAdMobController& g) { g.BlockDevices = b.list; });
    EXPECT_EQ(c.isBannerAdBlocked(), b.blocked);  // before initialise has even answered
    // The rewarded request is the last of the sequence, so once it appears any banner would
    // already have been asked for. A blocked model has no banner to wait for, which is why the
    // wait is not on that.
    Pump([] { return AdNetwork::CountRequests("rewarded") > 0; });
    EXPECT_EQ(c.deviceModel, b.model);
    EXPECT_EQ(AdNetwork::CountRequests("banner"), b.blocked ? 0 : 2);
    EXPECT_EQ(AdNetwork::CountRequests("interstitial"), 2);  // only banners are blocked
    EXPECT_EQ(c.isbannerVisible, !b.blocked);
}
// Matching runs through the whole list and is exact about letter case: "TW-B2" is found in second
// place, while "tw-a1" does not match "TW-A1". An empty list blocks nothing.
INSTANTIATE_TEST_SUITE_P(Ads, BlockList,
                         ::testing::Values(BlockCase{"FirstEntry", {"TW-A1", "TW-B2"}, "TW-A1", true},
                                           BlockCase{"SecondEntry", {"TW-A1", "TW-B2"}, "TW-B2", true},
                                           BlockCase{"LetterCaseDiffers", {"TW-A1", "TW-B2"}, "tw-a1", false},
                                           BlockCase{"EmptyList", {}, "TW-A1", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartUp, ALaterDuplicateRemovesItselfAndStartsNothing) {
    GoogleAdMobController& first = BootAndLoad();
    auto banner = first.bannerView;
    // The second controller gets a banner unit of its own. Had it started, its requests would push
    // the counts below above one initialise and two banners.
    tw::SceneManager::Register("Again", [](tw::Scene& scene) {
        scene.CreateObject("GoogleAdMobController")->AddComponent<GoogleAdMobController>()->BannerAdID =
            "other";
    });
    tw::SceneManager::LoadSceneNow("Again");
    Pump([] { return false; }, 150);
    // The first controller has to survive the scene load, both for Instance to stay the same and
    // for the reference held here to remain usable.
    EXPECT_EQ(GoogleAdMobController::Instance.get(), &first);
    EXPECT_EQ(tw::SceneManager::ActiveScene()->FindObjectsOfType<GoogleAdMobController>().size(), 1u);
    EXPECT_EQ(AdNetwork::CountRequests("initialise"), 1);
    EXPECT_EQ(AdNetwork::CountRequests("banner"), 2);
    EXPECT_EQ(first.bannerView, banner);
}

TEST_F(StartUp, AnInitialiseThatNeverAnswersIsTriedOnceMoreAfterHalfAMinute) {
    // Set before Boot and without a Configure call. Changing the settings after Boot does need
    // one, as the next test shows.
    network.initialiseCompletes = false;
    tw::LogCapture log;
    GoogleAdMobController& c = Boot();
    // The checks at 29 and 31 seconds bracket the retry: one request before the half minute, two
    // after it.
    runner.StepSeconds(29.0);
    EXPECT_EQ(AdNetwork::CountRequests("initialise"), 1);
    runner.StepSeconds(2.0);
    EXPECT_EQ(AdNetwork::CountRequests("initialise"), 2);
    // Long enough for several more half-minute waits, so a retry that repeated itself would be
    // counted.
    runner.StepSeconds(120.0);
    EXPECT_EQ(AdNetwork::CountRequests("initialise"), 2);  // once more, not forever
    EXPECT_FALSE(c.initialised());
    EXPECT_EQ(AdNetwork::CountRequests("banner"), 0);
    EXPECT_TRUE(log.ContainsError("trying once more"));
}

TEST_F(StartUp, TheRetryFindsTheNetworkAnsweringAndStartsTheAdsOnce) {
    network.initialiseCompletes = false;
    GoogleAdMobController& c = Boot();
    runner.StepSeconds(10.0);
    network.initialiseCompletes = true;
    // The network already runs on the earlier settings, so the changed ones have to be handed over
    // again.
    AdNetwork::Configure(network);
    // Ten seconds and twenty-one make thirty-one, just past the retry.
    runner.StepSeconds(21.0);
    ASSERT_TRUE(Pump([] { return AdNetwork::CountRequests("rewarded") > 0; }));
    // Keeps running after the last expected request so that a second start of the ads could show
    // itself. It would bring the banner count to four instead of two.
    Pump([] { return false; }, 60);
    EXPECT_TRUE(c.initialised());
    EXPECT_EQ(AdNetwork::CountRequests("banner"), 2);
}

TEST_F(StartUp, SimpleEventReachesAnalyticsOnlyWhenItIsReady) {
    GoogleAdMobController& c = Boot();
    tw::LogCapture log;
    c.SimpleEvent("ad_tapped");
    // This has to be checked before the flag is set, because the same capture later receives the
    // event that does go through.
    EXPECT_FALSE(log.Contains("ad_tapped"));
    c.isFirebaseReady = true;
    c.SimpleEvent("ad_tapped");
    EXPECT_TRUE(log.Contains("ad_tapped"));
}

}  // namespace
