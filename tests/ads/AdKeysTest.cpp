// A full-screen ad played from the keyboard or a game controller, over a screen with its own
// focus: keys meant for the screen never follow the ad's link, and the ad closes as its close
// button would.
#include "engine/AudioSource.h"
#include "engine/Input.h"
#include "engine/ui/Widgets.h"
#include "frontend/MenuFocus.h"
#include "tests/ads/AdsFixture.h"

using namespace adtest;
using sdk::ads::AdNetwork;

namespace {

// The screen beneath answers the back key as a menu does, whenever no ad is up.
class BackKeyWatcher : public tw::Component {
  public:
    int answered = 0;
    void Update() override {
        if ((tw::Input::GetKeyDown(tw::KeyCode::Escape) || tw::Input::GetButtonDown("Cancel")) &&
            !sdk::ads::AdLayer::OverlayUp())
            ++answered;
    }
};

class AdKeys : public AdsTest {
  protected:
    // The race's result panel in small: one "NextButton" with the focus on it.
    void OpenResultScreen() {
        controller = &BootAndLoad();
        controller->OnAdClosedEvent.push_back(tw::Listener{{}, {}, {}, [this] { ++closedEvents; }});
        tw::Scene& scene = *tw::SceneManager::ActiveScene();
        tw::GameObject* panel = scene.CreateObject("WinPanel");
        panel->AddComponent<tw::Canvas>();
        auto* next = scene.CreateObject("NextButton", panel)->AddComponent<tw::Button>();
        next->sizeDelta = {300.0f, 100.0f};
        next->AddListener([this] { ++nextPresses; });
        focus = MenuFocus::AddTo(scene, {"NextButton"});
        Settle(2);
        ASSERT_EQ(focus->focused(), next);
    }
    // Shows the interstitial over the screen; the back-key watcher comes after the ad, so its
    // Update runs after the ad's own in every frame.
    void ShowInterstitial() {
        controller->ShowInterstitialAd(0);
        ASSERT_NE(Overlay(), nullptr);
        watcher = tw::SceneManager::ActiveScene()->CreateObject("Screen")->AddComponent<BackKeyWatcher>();
        runner.StepFrame();
    }
    void Press(tw::KeyCode key) {
        tw::Input::FeedKey(key, true);
        runner.StepFrame();
        tw::Input::FeedKey(key, false);
        runner.StepFrame();
    }
    void PressPadB() {
        tw::Input::SetVirtualButton("Cancel", true);
        runner.StepFrame();
        tw::Input::SetVirtualButton("Cancel", false);
        runner.StepFrame();
    }
    void Tap(glm::vec2 at) {
        tw::Input::FeedTouch(0, tw::TouchPhase::Began, at);
        runner.StepFrame();
        tw::Input::FeedTouch(0, tw::TouchPhase::Ended, at);
        runner.StepFrame();
    }
    tw::Button* OverlayButton(const char* name) {
        for (tw::Button* b : MenuFocus::Pressable(*tw::SceneManager::ActiveScene()))
            if (b->gameObject().name == name) return b;
        return nullptr;
    }
    int Loads() {
        int n = 0;
        for (const auto& r : AdNetwork::Requests())
            n += r.format == "interstitial" && r.unitId == kInterstitial;
        return n;
    }

    GoogleAdMobController* controller = nullptr;
    MenuFocus* focus = nullptr;
    BackKeyWatcher* watcher = nullptr;
    int nextPresses = 0;
    int closedEvents = 0;
};

struct CloseKey {
    const char* name;
    tw::KeyCode key;  // None: the game controller's B
};
class ClosedWith : public AdKeys, public ::testing::WithParamInterface<CloseKey> {
  protected:
    void PressIt() {
        if (GetParam().key == tw::KeyCode::None)
            PressPadB();
        else
            Press(GetParam().key);
    }
};

TEST_P(ClosedWith, TheKeyFollowsNoLinkWaitsForTheCloseButtonThenClosesTheAdAsItsButtonDoes) {
    OpenResultScreen();
    tw::LogCapture log;
    ShowInterstitial();
    // Under the countdown the focus is nowhere, not on the picture: Enter, meant for the result
    // panel a moment ago, and the back key do nothing.
    EXPECT_EQ(focus->focused(), nullptr);
    Press(tw::KeyCode::Return);
    PressIt();
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_FALSE(Overlay()->closable());
    ASSERT_TRUE(Pump([] { return Overlay()->countdownOver(); }, 60));
    runner.StepFrame();
    EXPECT_EQ(focus->focused(), OverlayButton("AdCloseButton"));
    PressIt();
    Settle();
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_FALSE(log.Contains("Interstitial ad recorded a click."));
    EXPECT_TRUE(log.Contains("Interstitial ad closed."));
    EXPECT_EQ(closedEvents, 1);
    EXPECT_FALSE(tw::AudioListener::pause());
    ASSERT_TRUE(Pump([&] { return controller->CanShowIntestitialAd(); }));
    EXPECT_EQ(Loads(), 2);  // the one reload after a close
    // No key reached the screen while the ad was up, nor the one that closed it.
    EXPECT_EQ(nextPresses, 0);
    EXPECT_EQ(watcher->answered, 0);
    // The focus is back on the screen, and Enter goes on as before.
    Press(tw::KeyCode::Return);
    EXPECT_EQ(nextPresses, 1);
}
INSTANTIATE_TEST_SUITE_P(Ads, ClosedWith,
                         ::testing::Values(CloseKey{"Enter", tw::KeyCode::Return},
                                           CloseKey{"Escape", tw::KeyCode::Escape},
                                           CloseKey{"PadB", tw::KeyCode::None}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdKeys, TheLinkOpensOnATapOnThePictureOrEnterOnceTheFocusIsMovedThere) {
    OpenResultScreen();
    tw::LogCapture log;
    ShowInterstitial();
    tw::Button* picture = OverlayButton("AdPicture");
    ASSERT_NE(picture, nullptr);
    Tap(picture->ScreenRect().center());
    Settle();
    EXPECT_EQ(log.Count("Interstitial ad recorded a click."), 1);
    ASSERT_TRUE(Pump([] { return Overlay()->countdownOver(); }, 60));
    runner.StepFrame();
    Press(tw::KeyCode::Down);  // after the tap this key only shows where the focus is
    ASSERT_EQ(focus->focused(), OverlayButton("AdCloseButton"));
    Press(tw::KeyCode::Down);
    ASSERT_EQ(focus->focused(), picture);
    Press(tw::KeyCode::Return);
    Settle();
    EXPECT_EQ(log.Count("Interstitial ad recorded a click."), 2);
    ASSERT_NE(Overlay(), nullptr);  // following the link leaves the ad up
    EXPECT_EQ(nextPresses, 0);
}

}  // namespace
