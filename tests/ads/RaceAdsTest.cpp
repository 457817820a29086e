// Ads in a real race: the pause panel's interstitials, and nothing over live play.
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "frontend/MainmenuHandler.h"
#include "race/GameManager.h"
#include "race/PlayerData.h"
#include "race/RaceOptions.h"
#include "scenes/GamePlayScene.h"
#include "sdk/ads/BannerView.h"
#include "tests/ads/AdsFixture.h"

using namespace adtest;
using sdk::ads::AdNetwork;

namespace {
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
        EXPECT_TRUE(Pump([&] { return gm.gameState == GameState::GamePlay; }, 900));
        return gm;
    }
    int Shows() { return AdNetwork::CountRequests("interstitial-show"); }
};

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

}  // namespace
