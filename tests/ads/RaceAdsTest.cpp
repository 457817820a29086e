// Ads in a real race: the pause panel's interstitials, and nothing over live play.
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "frontend/MainmenuHandler.h"
#include "race/GameManager.h"
#include "race/PlayerData.h"
#include "race/RaceOptions.h"
#include "scenes/GamePlayScene.h"
#include "sdk/ads/BannerView.h"
#include "sdk/ads/RewardedAd.h"
#include "tests/ads/AdsFixture.h"
#include "tracking/CarStats.h"
#include "tracking/CheckPointTriggered.h"

using namespace adtest;
using sdk::ads::AdNetwork;

namespace {
// Drives a whole race scene against the local ad network and checks what the network was asked
// for, what is on screen and what the stored score comes to. StartRace boots the ads and loads the
// scene, so a test's preferences and network settings go in before it. After that a test presses
// the race's own buttons through GameManager, while GoogleAdMobController::Instance holds the
// banners, the rewarded slot and the code of the pending reward. Overlay() gives the full-screen
// ad, null when none is up.
class RaceAds : public AdsTest {
  protected:
    GameManager& StartRace() {
        network.defaults.close = sdk::ads::UnitBehaviour::Close::Player;
        Boot();
        RaceOptions::contentDir = TW_SOURCE_DIR "/content";
        RaceOptions::idle = true;
        MainmenuHandler::levelSelected = 1;
        MainmenuHandler::Mode = 1;
        MainmenuHandler::Publish(1);
        RegisterGamePlayScene();
        tw::SceneManager::LoadSceneNow("GamePlay");
        GameManager& gm = *GameManager::instance;
        // ASSERT_TRUE needs a function that returns void, so a race that never reaches play is
        // recorded as a failure here and the test still carries on.
        EXPECT_TRUE(Pump([&] { return gm.gameState == GameState::GamePlay; }, 900));
        return gm;
    }
    int Shows() { return AdNetwork::CountRequests("interstitial-show"); }
    // The player's kart wins; returns the coins the finish paid.
    int Win(GameManager& gm) {
        CarStats& s = *(*gm.allCars)[0]->stats();
        s.statusRaceCompleted = true;
        s.carCurrentPos = 0;
        s.totalTimeTaken = 70;
        gm.GameWin();
        // This is the whole stored score, so it equals the award only when the score was zero
        // before the finish.
        return PlayerData::TotalScore();
    }
    // The close waits for the countdown, which is what makes the video count as watched. A failed
    // ASSERT leaves just this helper, and the calling test goes on.
    void WatchToTheEnd() {
        ASSERT_NE(Overlay(), nullptr);
        ASSERT_TRUE(Pump([] { return Overlay()->countdownOver(); }, 120));
        Overlay()->Close();
        Settle();
        ASSERT_TRUE(Pump([] { return !GoogleAdMobController::Instance->rewardedShowing(); }));
    }
};

// removeAds is stored as the Removeads preference. The other two are totals for the whole run, so
// 2 banners means that four pauses don't bring four new requests.
struct PauseCase {
    const char* name;
    int removeAds;
    int interstitials;
    int banners;
};
class PausedFourTimes : public RaceAds, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PausedFourTimes, ShowsAnInterstitialOnTheSecondAndFourthPauseAndNoneInPlay) {
    tw::PlayerPrefs::SetInt(PrefKeys::Removeads, GetParam().removeAds);
    GameManager& gm = StartRace();
    int shownInPlay = 0;
    for (int i = 0; i < 4; ++i) {
        for (int f = 0; f < 30; ++f) {
            runner.StepFrame();
            if (Overlay()) ++shownInPlay;
        }
        gm.PauseButton();
        Settle();
        // With ads on, the second and fourth pauses come in here and the others pass by; Shows()
        // below checks the count.
        if (Overlay()) {
            EXPECT_EQ(gm.gameState, GameState::GamePause);
            EXPECT_EQ(tw::Time::timeScale, 0.0f);
            ASSERT_TRUE(Pump([] { return Overlay()->countdownOver(); }, 120));  // it counts down while paused
            Overlay()->Close();
        }
        Settle();
        gm.ResumeButton();
    }
    EXPECT_EQ(shownInPlay, 0);
    EXPECT_EQ(Shows(), GetParam().interstitials);
    EXPECT_EQ(AdNetwork::CountRequests("banner"), GetParam().banners);
}
INSTANTIATE_TEST_SUITE_P(Ads, PausedFourTimes,
                         ::testing::Values(PauseCase{"AdsOn", 0, 2, 2}, PauseCase{"AdsRemoved", 1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// No frame is run between a press and its checks, so the banners have to switch inside PauseButton
// and ResumeButton themselves.
TEST_F(RaceAds, ThePauseRectangleHidesTheTopBannerAndResumingBringsItBack) {
    GameManager& gm = StartRace();
    GoogleAdMobController& c = *GoogleAdMobController::Instance;
    ASSERT_TRUE(c.bannerView && c.rectBannerView);
    gm.PauseButton();
    EXPECT_TRUE(c.rectBannerView->visible());
    EXPECT_FALSE(c.bannerView->visible());
    gm.ResumeButton();
    EXPECT_FALSE(c.rectBannerView->visible());
    EXPECT_TRUE(c.bannerView->visible());
}

struct DoubleCase {
    const char* name;
    int rewardsSent;
    bool watched;
    int factor;
};
class DoubleCoins : public RaceAds, public ::testing::WithParamInterface<DoubleCase> {};

TEST_P(DoubleCoins, TheVideoDoublesTheAwardExactlyOnceAndOnlyWhenWatched) {
    // This copy is made before StartRace sets defaults.close, so the rewarded unit doesn't get
    // that change.
    network.units[kRewarded] = network.defaults;
    network.units[kRewarded].rewards = GetParam().rewardsSent;
    GameManager& gm = StartRace();
    GoogleAdMobController& c = *GoogleAdMobController::Instance;
    const int award = Win(gm);
    ASSERT_EQ(award, 500);
    gm.DoubleCoinReWardedVideo();
    ASSERT_NE(Overlay(), nullptr);
    gm.DoubleCoinReWardedVideo();  // pressed again under the video: ignored
    if (GetParam().watched) {
        WatchToTheEnd();
    } else {
        Overlay()->Close();
        Settle();
    }
    // With an award of 500, a watched video gives 1000, even when the reward is sent twice, and
    // one closed early leaves 500.
    EXPECT_EQ(PlayerData::TotalScore(), award * GetParam().factor);
    EXPECT_EQ(AdNetwork::CountRequests("rewarded-show"), 1);
    EXPECT_FALSE(c.RewardedAdsShown);
    EXPECT_EQ(c.Option, GetParam().watched ? 0 : 3);
    // The slot is loaded again after the close, whatever happened.
    EXPECT_TRUE(Pump([&] { return c.rewardedAd && c.rewardedAd->CanShowAd(); }));
}
INSTANTIATE_TEST_SUITE_P(Ads, DoubleCoins,
                         ::testing::Values(DoubleCase{"Watched", 1, true, 2},
                                           DoubleCase{"RewardSentTwice", 2, true, 2},
                                           DoubleCase{"ClosedEarly", 1, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaceAds, ADoubleCoinsRewardArrivingAfterTheRaceHasGoneGrantsNothing) {
    GameManager& gm = StartRace();
    const int award = Win(gm);
    gm.DoubleCoinReWardedVideo();
    ASSERT_NE(Overlay(), nullptr);
    tw::SceneManager::Register("Elsewhere", [](tw::Scene&) {});
    // gm belongs to the race being unloaded, so the checks below go through PlayerData and the log
    // instead.
    tw::SceneManager::LoadSceneNow("Elsewhere");  // the race is unloaded under the video
    tw::LogCapture log;
    WatchToTheEnd();
    EXPECT_EQ(PlayerData::TotalScore(), award);
    EXPECT_EQ(log.Count("Reward dropped"), 1);
}

TEST_F(RaceAds, ARewardWithNoCodeSetGrantsNothingAndANotReadyPressReloads) {
    network.units[kRewarded] = network.defaults;
    // The delay keeps the slot empty for a while after a close, so the press below finds no video
    // ready.
    network.units[kRewarded].latency = 0.2;
    GameManager& gm = StartRace();
    GoogleAdMobController& c = *GoogleAdMobController::Instance;
    const int award = Win(gm);
    ASSERT_TRUE(Pump([&] { return c.rewardedAd && c.rewardedAd->CanShowAd(); }));
    c.Option = 0;
    // Called on the controller itself, past the double-coins button, so that Option is still 0
    // when the reward comes in.
    c.ShowRewardedVideoAd();
    WatchToTheEnd();
    EXPECT_EQ(PlayerData::TotalScore(), award);
    // Straight after the close the new video is still on its way.
    tw::LogCapture log;
    gm.DoubleCoinReWardedVideo();
    EXPECT_TRUE(log.Contains("Rewarded ad is not ready yet."));
    EXPECT_EQ(Overlay(), nullptr);
    ASSERT_TRUE(Pump([&] { return c.rewardedAd && c.rewardedAd->CanShowAd(); }));
    gm.DoubleCoinReWardedVideo();
    WatchToTheEnd();
    EXPECT_EQ(PlayerData::TotalScore(), award * 2);
}

}  // namespace
