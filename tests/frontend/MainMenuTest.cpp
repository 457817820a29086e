// The main menu's controller: start-up values, navigation, back key and exit prompt, rewards,
// the mode choice and the race launch.
#include "FrontEndFixture.h"
#include "ads/GoogleAdMobController.h"
#include "race/GameManager.h"
#include "sdk/ads/Consent.h"

namespace {
// Writes straight to the stored preferences. A test that wants the menu to start from a value
// calls this before OpenMenu, because the menu reads its counters as it starts.
void Store(const char* key, int value) {
    tw::PlayerPrefs::SetInt(key, value);
}
// A missing key reads as -1, so an expected 0 proves that the key was really written and not
// merely absent.
int Stored(const char* key) {
    return tw::PlayerPrefs::GetInt(key, -1);
}
}  // namespace

// The label shows the videos still to go, not those watched: a stored count of 0 gives 5 - 0 = 5.
TEST_F(FrontEnd, FreshInstallShowsFiveVideosToGoAndStoresTheOfferKeys) {
    OpenMenu();
    EXPECT_EQ(Stored(PrefKeys::Removeads), 0);
    EXPECT_EQ(Stored(PrefKeys::AdCountForRemoveAd), 0);
    EXPECT_EQ(TextOf("AdCounter"), "5");
    EXPECT_TRUE(Shown("RemoveAdsButton"));
    EXPECT_EQ(TextOf("TotalCoins"), "0");
    EXPECT_EQ(Menu().state, MainmenuState::Mainmenu);
    EXPECT_EQ(tw::Time::timeScale, 1.0f);
}

// The stored count rises while the label falls: two calls give 5 - 2 = 3, and three more after the
// restart reach 5 and leave 0. At that point the Removeads flag is stored as 1 and the button
// goes.
TEST_F(FrontEnd, RemoveAdsCounterCountsDownAcrossRestartsAndCompletesTheOfferAtFive) {
    OpenMenu();
    Menu().RemoveAdsCounterIncrementer();
    Menu().RemoveAdsCounterIncrementer();
    EXPECT_EQ(TextOf("AdCounter"), "3");
    OpenMenu();  // a later start reads the stored count
    EXPECT_EQ(TextOf("AdCounter"), "3");
    for (int i = 0; i < 3; ++i) Menu().RemoveAdsCounterIncrementer();
    EXPECT_EQ(TextOf("AdCounter"), "0");
    EXPECT_EQ(Stored(PrefKeys::Removeads), 1);
    EXPECT_FALSE(Shown("RemoveAdsButton"));
    Menu().RemoveAdsCounterIncrementer();  // a late reward changes nothing
    // The sixth call must not push the stored count past 5, or the label would have a negative
    // number to show.
    EXPECT_EQ(Stored(PrefKeys::AdCountForRemoveAd), 5);
    EXPECT_EQ(TextOf("AdCounter"), "0");
    // The button was hidden in the previous menu object. Opening a new one shows that the hiding
    // is derived again from what is stored.
    OpenMenu();
    EXPECT_FALSE(Shown("RemoveAdsButton"));
}

TEST_F(FrontEnd, StoredCountBeyondTheOfferNeverShowsANegativeLabel) {
    // Nine is past the offer of five, so a plain 5 - 9 would read -4. The label stops at 0
    // instead.
    Store(PrefKeys::AdCountForRemoveAd, 9);
    OpenMenu();
    EXPECT_EQ(TextOf("AdCounter"), "0");
}

TEST_F(FrontEnd, EveryCoinRewardAddsTwoHundredAndFiftyAndShowsTheTotal) {
    OpenMenu();
    // Calls the reward handler directly, with no video involved. The totals run 250, 500, 750, and
    // the stored score and the label must agree after each step.
    for (int i = 1; i <= 3; ++i) {
        Menu().DailyReward();
        EXPECT_EQ(PlayerData::TotalScore(), 250 * i);
        EXPECT_EQ(TextOf("TotalCoins"), std::to_string(250 * i));
    }
}

// A tap only records which reward was asked for; the grant has to wait for a video. The two codes
// keep the requests apart, so a mix-up would hand out the wrong reward.
TEST_F(FrontEnd, RewardButtonsSetTheirCodeAndGrantNothingWhileNoVideoIsReady) {
    tw::SceneManager::Register(
        "Ads", [](tw::Scene& s) { s.CreateObject("Ads")->AddComponent<GoogleAdMobController>(); });
    // The controller's scene is loaded before the menu, and Instance is read after OpenMenu, so
    // the controller has to outlive the scene it was created in.
    tw::SceneManager::LoadSceneNow("Ads");
    OpenMenu();
    const struct {
        const char* button;
        int option;
    } cases[] = {{"FreeCoinsButton", 2}, {"RemoveAdsButton", 1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Tap(c.button)) << c.button;
        EXPECT_EQ(GoogleAdMobController::Instance->Option, c.option) << c.button;
    }
    EXPECT_EQ(PlayerData::TotalScore(), 0);
    EXPECT_EQ(TextOf("AdCounter"), "5");
}

TEST_F(FrontEnd, RewardButtonsWithoutAnAdControllerDoNothing) {
    OpenMenu();
    // The capture starts after the menu has opened, so only messages caused by the two taps count.
    tw::LogCapture log;
    EXPECT_TRUE(Tap("FreeCoinsButton"));
    EXPECT_TRUE(Tap("RemoveAdsButton"));
    EXPECT_EQ(PlayerData::TotalScore(), 0);
    EXPECT_FALSE(log.ContainsError("listener"));
}

TEST_F(FrontEnd, BackKeyOpensTheExitPromptOnlyOnTheMainScreenAndASecondPressClosesIt) {
    OpenMenu();
    PressKey(tw::KeyCode::Escape);
    EXPECT_TRUE(Shown("QuitPanel"));
    EXPECT_EQ(Menu().state, MainmenuState::Mainmenu);  // the back key does not change the state
    PressKey(tw::KeyCode::Escape);
    EXPECT_FALSE(Shown("QuitPanel"));

    // Settings open, in the garage, on the level list: nothing.
    ASSERT_TRUE(Tap("SettingsButton"));
    PressKey(tw::KeyCode::Escape);
    EXPECT_FALSE(Shown("QuitPanel"));
    ASSERT_TRUE(Tap("SettingsCloseButton"));
    ASSERT_TRUE(Tap("PlayButton"));
    PressKey(tw::KeyCode::Escape);
    EXPECT_FALSE(Shown("QuitPanel"));
    ASSERT_TRUE(Tap("GarageNextButton"));
    ASSERT_TRUE(Tap("RaceModeButton"));
    PressKey(tw::KeyCode::Escape);
    EXPECT_FALSE(Shown("QuitPanel"));
}

TEST_F(FrontEnd, BackKeyUnderALoadingScreenDoesNothing) {
    OpenMenu();
    // Setting the mode by hand skips the garage and the mode choice, so the launch starts straight
    // from the main screen, where the back key would otherwise open the prompt.
    Menu().modeNumber = 1;
    Menu().LevelSelected(1);
    PressKey(tw::KeyCode::Escape);
    EXPECT_FALSE(Shown("QuitPanel"));
    EXPECT_TRUE(Shown("LoadingScreen"));
    // And the loading screen takes every tap.
    EXPECT_EQ(PressableButton("ExitButton"), nullptr);
}

// The consent form over the main screen is the ad network's: the back key (Escape or a game
// controller's B) leaves the form as its close button does, and the menu beneath, which saw the
// form still up, opens no exit prompt behind it. A form answered with a tap leaves no prompt
// either, and once no form is up the back key opens the prompt as before.
TEST_F(FrontEnd, BackKeyUnderTheConsentFormDismissesItAndOpensNoHiddenExitPrompt) {
    struct BackKey {
        const char* name;
        tw::KeyCode key;  // None: the game controller's B
    };
    for (const BackKey& back :
         {BackKey{"Escape", tw::KeyCode::Escape}, BackKey{"pad B", tw::KeyCode::None}}) {
        SCOPED_TRACE(back.name);
        OpenMenu();
        // A real key goes through PressKey. The pad's button is held for one frame and released
        // for the next, so the menu and the form see one complete press and nothing stays down for
        // the next step.
        const auto press = [&] {
            if (back.key != tw::KeyCode::None) return PressKey(back.key);
            tw::Input::SetVirtualButton("Cancel", true);
            runner.StepFrame();
            tw::Input::SetVirtualButton("Cancel", false);
            runner.StepFrame();
        };
        // A fresh capture for each key makes the expected count of 1 apply to that key alone.
        tw::LogCapture log;
        // The temporary shared pointer is gone at the end of the statement, so the form has to
        // stay up without the test holding it. The Overlay check one frame later confirms that it
        // does.
        std::make_shared<sdk::ads::ConsentForm>()->Show(nullptr);
        runner.StepFrame();
        ASSERT_NE(sdk::ads::ConsentForm::Overlay(), nullptr);
        press();
        EXPECT_EQ(sdk::ads::ConsentForm::Overlay(), nullptr);
        EXPECT_EQ(log.Count("the form was dismissed"), 1);
        EXPECT_FALSE(Shown("QuitPanel"));
        // The form offered once more, and answered this time.
        std::make_shared<sdk::ads::ConsentForm>()->Show(nullptr);
        runner.StepFrame();
        ASSERT_TRUE(Tap("ConsentNoButton"));
        runner.StepFrames(2);
        ASSERT_EQ(sdk::ads::ConsentForm::Overlay(), nullptr);
        EXPECT_FALSE(Shown("QuitPanel"));
        press();
        EXPECT_TRUE(Shown("QuitPanel"));
        // Still 1: neither the answered form nor the last press, which opened the prompt, may
        // count as a dismissal.
        EXPECT_EQ(log.Count("the form was dismissed"), 1);
    }
}

TEST_F(FrontEnd, EveryFifthExitPressAsksForAnInterstitialCountedAcrossStarts) {
    tw::SceneManager::Register(
        "Ads", [](tw::Scene& s) { s.CreateObject("Ads")->AddComponent<GoogleAdMobController>(); });
    tw::SceneManager::LoadSceneNow("Ads");
    OpenMenu();
    tw::LogCapture log;
    // NoQuitButton brings the state back from Exit to Mainmenu, so each round is a new exit press
    // from the main screen. Four rounds leave the stored count at 4 and ask for nothing.
    for (int i = 0; i < 4; ++i) {
        Menu().ExitButton();
        Menu().NoQuitButton();
    }
    EXPECT_EQ(Stored(PrefKeys::Valuee1), 4);
    EXPECT_EQ(log.Count("Interstitial"), 0);
    OpenMenu();
    // The new menu picks up the stored 4, so this is the fifth press: it asks once and sets the
    // count back to 0.
    Menu().ExitButton();
    EXPECT_EQ(Menu().state, MainmenuState::Exit);
    EXPECT_EQ(Stored(PrefKeys::Valuee1), 0);
    EXPECT_EQ(log.Count("Interstitial"), 1);
}

// Walks the states forward and back: Mainmenu, KartSelection, LevelSelection. At both ends and in
// Exit, a handler that has no step to take must leave the state alone.
TEST_F(FrontEnd, NavigationHandlersActOnlyInTheirStates) {
    OpenMenu();
    Menu().BackButton();
    EXPECT_EQ(Menu().state, MainmenuState::Mainmenu);
    Menu().PlayButton();
    EXPECT_EQ(Menu().state, MainmenuState::KartSelection);
    EXPECT_FALSE(Object("LiveMainmenuScene")->activeSelf());
    EXPECT_TRUE(Shown("GaragePanel"));
    // The owned karts are stored as indices, each followed by a comma. Kart 3 is in the list, so
    // PlayButton may go on and store it as the selected kart.
    PlayerData::SetKartUnlocked("0,3,");  // only an owned kart goes forward
    Menu().kartSelectionCounter = 3;
    Menu().PlayButton();
    EXPECT_EQ(Menu().state, MainmenuState::LevelSelection);
    EXPECT_EQ(PlayerData::KartSelected(), 3);
    Menu().PlayButton();
    EXPECT_EQ(Menu().state, MainmenuState::LevelSelection);
    Menu().BackButton();
    EXPECT_EQ(Menu().state, MainmenuState::KartSelection);
    EXPECT_TRUE(Object("GarrageSelectionScene")->activeSelf());
    Menu().BackButton();
    EXPECT_EQ(Menu().state, MainmenuState::Mainmenu);
    EXPECT_TRUE(Object("LiveMainmenuScene")->activeSelf());
    Menu().ExitButton();
    // While the exit prompt is open PlayButton is ignored, and NoQuitButton leads back to the main
    // screen.
    Menu().PlayButton();
    EXPECT_EQ(Menu().state, MainmenuState::Exit);
    Menu().NoQuitButton();
    EXPECT_EQ(Menu().state, MainmenuState::Mainmenu);
}

TEST_F(FrontEnd, RaceAfterAnAdvancingWinOpensTheMenuOnItsLevelList) {
    GameManager::levelSelectionScreen = true;
    OpenMenu();
    EXPECT_EQ(Menu().state, MainmenuState::LevelSelection);
    EXPECT_TRUE(Shown("LevelSelectionScreen"));
    EXPECT_FALSE(Shown("MainmenuScreen"));
    // The menu uses the flag up as it opens. Left set, it would send the next menu to the level
    // list as well.
    EXPECT_FALSE(GameManager::levelSelectionScreen);
}

TEST_F(FrontEnd, LaunchShowsItsLoadingScreenAndLoadsTheRaceAfterItsDelay) {
    const struct {
        int mode;
        int level;
        const char* screen;
        double delay;
    } cases[] = {{1, 3, "LoadingScreen", 3.0}, {2, 31, "MulLoadingScreen", 6.0}};
    for (const auto& c : cases) {
        OpenMenu();
        Menu().modeNumber = c.mode;
        Menu().LevelSelected(c.level);
        EXPECT_TRUE(Shown(c.screen)) << c.screen;
        EXPECT_EQ(MainmenuHandler::Mode, c.mode);
        EXPECT_EQ(MainmenuHandler::levelSelected, c.level);
        // Checks both sides of the delay: for mode 1 the menu is still active at 2.9 seconds and
        // the race is loaded at 3.1, for mode 2 the times are 5.9 and 6.1.
        runner.StepSeconds(c.delay - 0.1);
        EXPECT_EQ(tw::SceneManager::ActiveSceneName(), "Mainmenu") << c.screen;
        runner.StepSeconds(0.2);
        EXPECT_EQ(tw::SceneManager::ActiveSceneName(), "GamePlay") << c.screen;
        EXPECT_EQ(GameManager::ModeNumber(), c.mode);
    }
}

TEST_F(FrontEnd, ASecondTapDuringTheWaitChangesNothing) {
    OpenMenu();
    ASSERT_TRUE(Tap("PlayButton"));
    ASSERT_TRUE(Tap("GarageNextButton"));
    ASSERT_TRUE(Tap("BattleModeButton"));
    // The first launch fixes level 30 and counts one game. The two calls after it must change
    // neither the level, the mode nor the count.
    Menu().secondMode(30);
    Menu().secondMode(31);    // a second arena tapped through the screen
    Menu().LevelSelected(2);  // or any other launch
    EXPECT_EQ(Stored(PrefKeys::MultiplayerGamesPlayed), 1);
    EXPECT_EQ(MainmenuHandler::levelSelected, 30);
    EXPECT_EQ(Menu().modeNumber, 2);
    runner.StepSeconds(6.1);
    EXPECT_EQ(tw::SceneManager::ActiveSceneName(), "GamePlay");
    // A count of 3 here would mean that an ignored tap had still queued a load of its own.
    EXPECT_EQ(tw::SceneManager::LoadCount(), 2);  // the menu, then the race once
}

TEST_F(FrontEnd, BattleWithoutNetworkShowsTheNoticeForFiveSecondsThenTheModeChoice) {
    tw::Device::OverrideReachability(tw::NetworkReachability::NotReachable);
    OpenMenu();
    ASSERT_TRUE(Tap("PlayButton"));
    ASSERT_TRUE(Tap("GarageNextButton"));
    ASSERT_TRUE(Tap("BattleModeButton"));
    EXPECT_EQ(Menu().modeNumber, 2);
    EXPECT_TRUE(Shown("InternetNotAvailablePanel"));
    // Steps to 4.9 seconds and then to 5.1, so the notice has to close between the two.
    runner.StepSeconds(4.9);
    EXPECT_TRUE(Shown("InternetNotAvailablePanel"));
    runner.StepSeconds(0.2);
    EXPECT_FALSE(Shown("InternetNotAvailablePanel"));
    EXPECT_FALSE(Shown("MultiplayerSelection"));
    EXPECT_TRUE(Shown("ModeSelection"));
    // Returning to the mode choice does not clear the mode: it keeps the 2 set by the tap.
    EXPECT_EQ(Menu().modeNumber, 2);
}

TEST_F(FrontEnd, LinksOpenTheAddressesFromTheSettings) {
    tw::Device::SetLinkOpener("true");
    OpenMenu();
    const struct {
        const char* button;
        const char* address;
    } cases[] = {{"RateUsButton", "https://store.example.com/apps/tarnwheel"},
                 {"PrivacyButton", "https://tarnwheel.example.com/privacy"},
                 {"FacebookButton", "https://social.example.com/tarnwheel"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Tap(c.button)) << c.button;
        // The address is read back from the device layer, so no browser has to take part in the
        // check.
        EXPECT_EQ(tw::Device::lastOpenedUrl(), c.address);
    }
}

TEST_F(FrontEnd, ANewMenuTakesTheHandleFromAPublishedOrUnloadedOne) {
    // Publish sets the handle without a menu scene. A menu opened later must replace that object
    // and not keep using it.
    MainmenuHandler& published = MainmenuHandler::Publish(2);
    OpenMenu();
    EXPECT_NE(MainmenuHandler::instance.get(), &published);
    MainmenuHandler* first = MainmenuHandler::instance.get();
    // This value is set on the menu object itself, so reading 1 after the race has loaded shows
    // that the object outlived its scene.
    first->modeNumber = 1;
    tw::SceneManager::LoadSceneNow("GamePlay");
    // The race still reads the menu it came from.
    EXPECT_EQ(MainmenuHandler::instance.get(), first);
    EXPECT_EQ(GameManager::ModeNumber(), 1);
    OpenMenu();
    // Only the address is compared. The old menu is not dereferenced once the new one has taken
    // the handle.
    EXPECT_NE(MainmenuHandler::instance.get(), first);
}
