// The two banner slots, their show and hide rules, RectShow panels, failed loads and what the
// player sees of them: rectangles in their corners over the game.
#include "ads/RectShow.h"
#include "engine/PlayerPrefs.h"
#include "engine/ui/Widgets.h"
#include "race/PlayerData.h"
#include "sdk/ads/BannerView.h"
#include "tests/ads/AdsFixture.h"

using namespace adtest;
using sdk::ads::AdLayer;
using sdk::ads::AdNetwork;

namespace {
// Both helpers test the slot before the view, because a slot is empty once its banner is
// destroyed.
class Banners : public AdsTest {
  protected:
    bool TopOnScreen(GoogleAdMobController& c) { return c.bannerView && c.bannerView->OnScreen(); }
    bool RectOnScreen(GoogleAdMobController& c) { return c.rectBannerView && c.rectBannerView->OnScreen(); }
    tw::GameObject* Panel() {
        tw::Scene& scene = *tw::SceneManager::ActiveScene();
        tw::GameObject* panel = scene.CreateObject("PausePanel");
        // Hidden before RectShow is added, so that a test's SetActive(true) is a real change from
        // closed to open.
        panel->SetActive(false);
        panel->AddComponent<RectShow>();
        return panel;
    }
};

TEST_F(Banners, TheTopRightBannerIsDrawnInItsCornerAndTheRectangleWaitsHidden) {
    GoogleAdMobController& c = BootAndLoad();
    Settle();
    ASSERT_TRUE(TopOnScreen(c));
    EXPECT_FALSE(RectOnScreen(c));
    tw::GameObject* drawn = AdLayer::BannerObject(*c.bannerView);
    ASSERT_NE(drawn, nullptr);
    auto* widget = drawn->GetComponent<tw::Image>();
    const tw::Rect r = widget->ScreenRect();
    // Right edge on the screen's right edge and y at 0 place it top right. The ratio, 320 / 50 =
    // 6.4, is compared instead of the size, so the check holds at any screen scale.
    EXPECT_NEAR(r.x + r.width, tw::Device::screenWidth(), 1.0);
    EXPECT_NEAR(r.y, 0.0, 1.0);
    EXPECT_NEAR(r.width / r.height, 320.0 / 50.0, 0.01);
    // The rectangle has a view but no drawn object while it is hidden.
    EXPECT_EQ(AdLayer::BannerObject(*c.rectBannerView), nullptr);
    EXPECT_TRUE(c.bannerloaded);
}

TEST_F(Banners, ShowAndHideActOnceEach) {
    GoogleAdMobController& c = BootAndLoad();
    c.HideAdmobBanner();
    c.HideAdmobBanner();
    EXPECT_FALSE(c.isbannerVisible);
    EXPECT_FALSE(c.bannerView->visible());
    c.ShowAdmobBanner();
    EXPECT_TRUE(c.isbannerVisible);
    // The moved position is the probe: a show that acted again would put the banner back in its
    // usual corner.
    c.bannerView->SetPosition(sdk::ads::AdPosition::BottomLeft);
    c.ShowAdmobBanner();  // counts as shown already: not moved back
    EXPECT_EQ(c.bannerView->position(), sdk::ads::AdPosition::BottomLeft);
}

struct RectCase {
    const char* name;
    bool bannerShownBefore;
};
class RectPanels : public Banners, public ::testing::WithParamInterface<RectCase> {};

// Both cases expect the top banner at the end, even where it was hidden before the panel opened:
// closing the panel shows it rather than restoring the earlier state.
TEST_P(RectPanels, ARectanglePanelSwapsTheBannersWhileOpenAndTheTopBannerComesBack) {
    GoogleAdMobController& c = BootAndLoad();
    if (!GetParam().bannerShownBefore) c.HideAdmobBanner();
    tw::GameObject* panel = Panel();
    panel->SetActive(true);
    Settle();
    EXPECT_TRUE(RectOnScreen(c));
    EXPECT_FALSE(TopOnScreen(c));
    ASSERT_NE(AdLayer::BannerObject(*c.rectBannerView), nullptr);
    const tw::Rect r = AdLayer::BannerObject(*c.rectBannerView)->GetComponent<tw::Image>()->ScreenRect();
    EXPECT_NEAR(r.x + r.width, tw::Device::screenWidth(), 1.0);
    // y grows downwards, so the bottom edge is y + height.
    EXPECT_NEAR(r.y + r.height, tw::Device::screenHeight(), 1.0);
    panel->SetActive(false);
    Settle();
    EXPECT_FALSE(RectOnScreen(c));
    EXPECT_TRUE(TopOnScreen(c));
}
INSTANTIATE_TEST_SUITE_P(Ads, RectPanels,
                         ::testing::Values(RectCase{"BannerShown", true}, RectCase{"BannerHidden", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Banners, ClosingARectanglePanelThatNeverShowedItStillBringsTheBannerBack) {
    GoogleAdMobController& c = BootAndLoad();
    c.HideAdmobBanner();
    c.rectBannerView->Destroy();  // nothing to show
    // Emptying the slot means the panel has no rectangle to put up, yet closing it must still show
    // the top banner. The flag is read directly, so no frames need to pass.
    c.rectBannerView.reset();
    tw::GameObject* panel = Panel();
    panel->SetActive(true);
    panel->SetActive(false);
    EXPECT_TRUE(c.isbannerVisible);
}

TEST_F(Banners, DestroyingABannerClearsItsSlot) {
    GoogleAdMobController& c = BootAndLoad();
    // A weak pointer shows whether the view is really released: it expires only when no owner is
    // left, not merely when the slot is cleared.
    std::weak_ptr<sdk::ads::BannerView> old = c.bannerView;
    c.DestroyBannerAd();
    c.DestroyRectBannerAd();
    EXPECT_EQ(c.bannerView, nullptr);
    EXPECT_EQ(c.rectBannerView, nullptr);
    EXPECT_FALSE(c.isbannerVisible);
    EXPECT_FALSE(c.isRectbannerVisible);
    EXPECT_TRUE(old.expired());
    c.ShowAdmobBanner();  // nothing left to show: no crash, no request
    // The two requests are the start-up ones, one per slot.
    EXPECT_EQ(AdNetwork::CountRequests("banner"), 2);
}

struct FailCase {
    const char* name;
    sdk::ads::UnitBehaviour::Result result;
    // The end of the expected log line, after the controller's fixed prefix.
    const char* message;
};
class FailedBanner : public Banners, public ::testing::WithParamInterface<FailCase> {};

// Only the top banner's unit fails; the rectangle keeps the default behaviour. The request count
// tells the story: 2 after start-up, still 2 within the minute, 3 after it.
TEST_P(FailedBanner, IsAskedForAgainOnTheNextShowAtMostOnceAMinute) {
    // Set before BootAndLoad, since Boot is what hands these settings to the network.
    network.units[kBanner] = network.defaults;
    network.units[kBanner].result = GetParam().result;
    // Capturing starts before the boot because the failure is logged during it.
    tw::LogCapture log;
    GoogleAdMobController& c = BootAndLoad();
    EXPECT_TRUE(log.Contains(std::string("Banner ad failed to load with error: ") + GetParam().message));
    EXPECT_FALSE(c.bannerloaded);
    EXPECT_TRUE(c.isbannerVisible);  // what was asked for, not what shows
    EXPECT_FALSE(TopOnScreen(c));
    // Each show is preceded by a hide, because the slot already counts as visible and a show alone
    // would be ignored.
    c.HideAdmobBanner();
    c.ShowAdmobBanner();  // within the minute: no new request
    EXPECT_EQ(AdNetwork::CountRequests("banner"), 2);
    // One second past the minute, so the next show may ask again.
    runner.StepSeconds(61.0);
    network.units[kBanner].result = sdk::ads::UnitBehaviour::Result::Fill;
    // The changed unit has to be handed to the network again before the show that should be
    // filled.
    AdNetwork::Configure(network);
    c.HideAdmobBanner();
    c.ShowAdmobBanner();
    EXPECT_EQ(AdNetwork::CountRequests("banner"), 3);
    c.HideAdmobBanner();
    c.ShowAdmobBanner();
    // Hiding and showing straight after the new request adds no fourth one.
    EXPECT_EQ(AdNetwork::CountRequests("banner"), 3);
    ASSERT_TRUE(Pump([&] { return c.bannerloaded; }));
    Settle();
    EXPECT_TRUE(TopOnScreen(c));
}
INSTANTIATE_TEST_SUITE_P(
    Ads, FailedBanner,
    ::testing::Values(FailCase{"NoFill", sdk::ads::UnitBehaviour::Result::NoFill, "No fill."},
                      FailCase{"LoadFailure", sdk::ads::UnitBehaviour::Result::LoadFailure,
                               "Internal error."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Banners, NoBannerOrRectangleOnceAdsAreRemoved) {
    // Has to follow SetUp, which resets the process, and precede the boot, where the banners would
    // be requested.
    tw::PlayerPrefs::SetInt(PrefKeys::Removeads, 1);
    GoogleAdMobController& c = BootAndLoad();
    EXPECT_EQ(AdNetwork::CountRequests("banner"), 0);
    // Opens a panel as well, so that the rectangle's own route is covered and not just the top
    // banner's.
    tw::GameObject* panel = Panel();
    panel->SetActive(true);
    c.ShowAdmobBanner();
    EXPECT_FALSE(c.isbannerVisible);
    EXPECT_FALSE(c.isRectbannerVisible);
    EXPECT_EQ(AdNetwork::CountRequests("rewarded"), 1);  // the player still asks for those
}

// The slot still counts as visible here, so the show call must look at the purchase before it
// decides there is nothing to do.
TEST_F(Banners, RemovingAdsMidRunTakesTheShownBannerDown) {
    GoogleAdMobController& c = BootAndLoad();
    ASSERT_TRUE(TopOnScreen(c));
    tw::PlayerPrefs::SetInt(PrefKeys::Removeads, 1);
    c.ShowAdmobBanner();  // the next screen asks for it
    Settle();
    EXPECT_FALSE(TopOnScreen(c));
}

}  // namespace
