// The splash timeline, the scene names and the objects that survive scene loads.
#include "FrontEndFixture.h"
#include "ads/AppOpenAdManager.h"
#include "ads/GoogleAdMobController.h"
#include "analytics/OwnAnalytics.h"
#include "frontend/SoundsManager.h"
#include "frontend/SplashManager.h"
#include "race/GameManager.h"
#include "race/RaceReport.h"

namespace {
// Counts components of one type through the active scene, which also finds those on objects that
// survived a scene load.
template <class T>
int CountLive() {
    return static_cast<int>(tw::SceneManager::ActiveScene()->FindObjectsOfType<T>(true).size());
}
}  // namespace

TEST_F(FrontEnd, SplashHidesItsPictureAtFourSecondsAndLoadsTheMenuAtTwelve) {
    // The total is measured on the running clock, because the time since level load starts again
    // when the menu replaces the splash.
    const double start = tw::Time::time;
    runner.Load("Splash");
    ASSERT_TRUE(Shown("Splash"));
    runner.StepUntil([] { return !Object("Splash")->activeSelf(); }, 10000);
    EXPECT_NEAR(tw::Time::timeSinceLevelLoad, 4.0, 0.05);
    // The bar behind the picture fills over the last eight seconds.
    tw::Image* fill = Object("ProgressFill")->GetComponent<tw::Image>();
    // The bar starts to fill when the picture goes, so four of its eight seconds give one half.
    runner.StepSeconds(4.0);
    EXPECT_NEAR(fill->fillAmount, 0.5f, 0.02f);
    runner.StepUntil([] { return tw::SceneManager::ActiveSceneName() != "Splash"; }, 10000);
    EXPECT_EQ(tw::SceneManager::ActiveSceneName(), "Mainmenu");
    EXPECT_NEAR(tw::Time::time - start, 12.0, 0.05);
}

TEST_F(FrontEnd, SplashTimelineRunsOnGameTime) {
    runner.Load("Splash");
    tw::Time::timeScale = 0.5f;
    // At half speed 7.9 s of stepping are 3.95 s of game time, just short of the four; 0.2 s more
    // make 4.05.
    runner.StepSeconds(7.9);
    EXPECT_TRUE(Object("Splash")->activeSelf());
    runner.StepSeconds(0.2);
    EXPECT_FALSE(Object("Splash")->activeSelf());
}

TEST_F(FrontEnd, BothMenuNamesOpenTheOneMenuScene) {
    for (const char* name : {"Mainmenu", "MainMenu"}) {
        ASSERT_TRUE(tw::SceneManager::LoadSceneNow(name)) << name;
        runner.StepFrame();
        EXPECT_TRUE(Shown("MainmenuScreen")) << name;
        EXPECT_TRUE(MainmenuHandler::instance) << name;
    }
}

TEST_F(FrontEnd, SurvivorsComeFromTheSplashOnceAndStayOneEachThroughRacesAndMenus) {
    runner.Load("Splash");
    runner.StepSeconds(12.5);
    ASSERT_EQ(tw::SceneManager::ActiveSceneName(), "Mainmenu");
    // Checked after every load: a scene that brought its own copy, or a survivor that was lost,
    // would change a count from one.
    auto one = [&](const char* where) {
        EXPECT_EQ(CountLive<GoogleAdMobController>(), 1) << where;
        EXPECT_EQ(CountLive<AppOpenAdManager>(), 1) << where;
        EXPECT_EQ(CountLive<OwnAnalytics>(), 1) << where;
        EXPECT_EQ(CountLive<SoundsManager>(), 1) << where;
    };
    one("menu");
    // Goes round twice, so the second race starts from a menu that was itself reached from a race.
    for (int race = 0; race < 2; ++race) {
        ASSERT_TRUE(Tap("PlayButton"));
        ASSERT_TRUE(Tap("GarageNextButton"));
        ASSERT_TRUE(Tap("RaceModeButton"));
        ASSERT_TRUE(Tap("Level1"));
        // Just past the three seconds that the race's loading screen stays up.
        runner.StepSeconds(3.2);
        ASSERT_EQ(tw::SceneManager::ActiveSceneName(), "GamePlay");
        one("race");
        GameManager::Live()->HomeButton();
        // Gives the home button's scene change time to take place before the name is read.
        runner.StepFrames(2);
        ASSERT_EQ(tw::SceneManager::ActiveSceneName(), "Mainmenu");
        one("menu again");
    }
    // The menu music is the one player's, playing once.
    tw::AudioSource* music = SoundsManager::instance->backgroundMusic.get();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->clip, "Main_menu_music");
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(FrontEnd, ALaterSoundPlayerRemovesItselfSoNoMusicPlaysTwice) {
    runner.Load("Splash");
    runner.StepFrames(2);
    SoundsManager* first = SoundsManager::instance.get();
    // This scene carries a sound player of its own while the one from the splash is still alive.
    tw::SceneManager::Register("WithSecond", [](tw::Scene& scene) {
        tw::GameObject* o = scene.CreateObject("SecondSound");
        o->AddComponent<tw::AudioSource>();
        o->AddComponent<SoundsManager>();
    });
    tw::SceneManager::LoadSceneNow("WithSecond");
    // Frames for the newcomer to start, find the handle taken and be removed; the first player
    // must keep the handle.
    runner.StepFrames(3);
    EXPECT_EQ(Object("SecondSound"), nullptr);
    EXPECT_EQ(SoundsManager::instance.get(), first);
    EXPECT_EQ(CountLive<SoundsManager>(), 1);
    OpenMenu();
    EXPECT_EQ(CountLive<tw::AudioSource>(), 2);  // the one player's music and effects
}
