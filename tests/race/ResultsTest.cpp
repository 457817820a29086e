/*
 * Plays out the end of a race on a small fixture track: winning, failing, knock-outs, coins,
 * progress and the buttons that leave the results. The fixture resets the process first, because
 * coins, preferences, mode and the race report live in static state shared between tests. A test
 * then loads a race, writes standings straight into the karts' stats where it needs them, and
 * calls the GameManager step it is about. Delayed effects appear only when the runner is stepped,
 * so many checks come in pairs, just before and just after the moment something is due.
 */
#include "engine/Animation.h"
#include "engine/AudioSource.h"
#include "engine/Time.h"
#include "modes/KartElimination.h"
#include "race/LevelManager.h"
#include "race/PlayerData.h"
#include "race/RankPropertiesWinPannel.h"
#include "tests/race/RaceTestSupport.h"
#include "tracking/CarPositionManager.h"
#include "tracking/CarStats.h"
#include "tracking/FinishPointEffects.h"
#include "tracking/RankItemGameplay.h"
#include "vehicle/CarController.h"
#include "vehicle/Dashboard.h"
#include "vehicle/RaceCamera.h"

namespace {

// Takes two digits at offset 0 and two at offset 3, so "01:15" gives 1 * 60 + 15 = 75. The text
// must have the mm:ss shape: std::stoi throws when a part holds no digits.
int Seconds(const std::string& mmss) {
    return std::stoi(mmss.substr(0, 2)) * 60 + std::stoi(mmss.substr(3, 2));
}

class Results : public ::testing::Test {
  protected:
    void SetUp() override { ResetRaceProcess(); }
    void TearDown() override { tw::Engine::Reset(); }

    // A race on the four-kart fixture: player first in the list, then three computer karts.
    GameManager& Race(int level) {
        // The fixture has four checkpoints and four spawn points. The spawn points limit the
        // field, which is why level 1 races four karts here.
        GameManager& gm = LoadRace(level, FixtureContent(SquareTrack(4, 4)));
        runner.StepFrame();  // the controller's start picks the player's kart
        return gm;
    }

    // The index is a place in allCars, not a fixed kart: the list is re-sorted as the standings
    // change. Right after loading, index 0 is the player.
    static CarStats& StatsAt(GameManager& gm, int i) { return *(*gm.allCars)[i]->stats(); }
    // Writes the result fields without driving the kart over the line. It does not start the win
    // sequence, so the test still has to call GameWin. The place counts from zero: 1 is shown as
    // "2nd".
    static void Finish(CarStats& s, int place, int seconds) {
        s.statusRaceCompleted = true;
        s.carCurrentPos = place;
        s.totalTimeTaken = seconds;
    }
    // Returns the rows in child order, which the tests read as finishing order. Children without
    // the component are skipped, and the pointers stay owned by the scene.
    static std::vector<RankPropertiesWinPannel*> Rows(GameManager& gm) {
        std::vector<RankPropertiesWinPannel*> rows;
        for (tw::GameObject* o : gm.winPannelRankingList->children())
            if (auto* r = o->GetComponent<RankPropertiesWinPannel>()) rows.push_back(r);
        return rows;
    }
    // Survivors of an earlier scene, as the menu would leave them.
    static void BootServices() {
        // Has to be loaded before the race, so that the ad controller is already there when the
        // race scene replaces this one.
        tw::SceneManager::Register("Boot", [](tw::Scene& scene) {
            scene.CreateObject("Ads")->AddComponent<GoogleAdMobController>();
            tw::GameObject* sound = scene.CreateObject("Sound");
            sound->AddComponent<tw::AudioSource>();  // the music channel comes first
            // The second source is handed over explicitly, which keeps one-shot clips off the
            // music channel.
            auto* effects = sound->AddComponent<tw::AudioSource>();
            sound->AddComponent<SoundsManager>()->oneShotClips = effects->HandleAs<tw::AudioSource>();
        });
        tw::SceneManager::LoadSceneNow("Boot");
    }
    tw::HeadlessRunner runner;
};

// Two karts have finished and two are still driving. Finishers show their own times, while each
// later row adds a random 1 to 19 seconds to the row before it. With the player at 75, third falls
// between 76 and 94 and fourth between 77 and 113.
TEST_F(Results, RowsShowFinishersTimesAndGrowingRandomMarginsBehindThePlayer) {
    GameManager& gm = Race(1);
    CarStats& player = StatsAt(gm, 0);
    // The places deliberately disagree with list order: the player is at index 0 but second. Rows
    // built in plain list order would fail the checks below.
    Finish(StatsAt(gm, 1), 0, 60);
    Finish(player, 1, 75);
    StatsAt(gm, 1).kartModel = "Comet";
    StatsAt(gm, 2).carCurrentPos = 2;
    StatsAt(gm, 3).carCurrentPos = 3;
    // Created after loading, so the count below covers only what GameWin logs: one message for
    // each of the four rows.
    tw::LogCapture log;
    gm.GameWin();

    EXPECT_EQ(log.Count("CLONE"), 4);
    auto rows = Rows(gm);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->timeText->text, "01:00");
    EXPECT_EQ(rows[1]->playerName->text, "You");
    EXPECT_EQ(rows[1]->timeText->text, "01:15");
    EXPECT_EQ(rows[1]->bestLap->text, "01:15");
    // The margins are random, so the times are read back from the rows and checked as ranges.
    const int third = Seconds(rows[2]->timeText->text), fourth = Seconds(rows[3]->timeText->text);
    EXPECT_GE(third - 75, 1);
    EXPECT_LE(third - 75, 19);
    EXPECT_GE(fourth - third, 1);
    EXPECT_LE(fourth - third, 19);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i]->posText->text, std::to_string(i + 1));
        // Each row names the kart its racer drives, not a placeholder.
        EXPECT_NE(rows[i]->kartName->text, "kart");
        EXPECT_FALSE(rows[i]->kartName->text.empty());
    }
    // The kart at index 1 holds place 0, so the model set above must appear in the first row.
    EXPECT_EQ(rows[0]->kartName->text, "Comet");
    EXPECT_EQ(gm.winPannelPosText->text, "2nd");
    EXPECT_EQ(gm.posPannelInWin->text, "2nd");
    // Second place pays 400, and the stored total started from zero after the reset.
    EXPECT_EQ(gm.scoreLevelText->text, "400");
    EXPECT_EQ(PlayerData::TotalScore(), 400);
    // The player's 75 is kept although a computer kart finished in 60: a rival's time must not
    // become the best time.
    EXPECT_EQ(tw::PlayerPrefs::GetInt(PrefKeys::BestTime), 75);
    EXPECT_EQ(gm.PlayerTime, fourth);  // the margins accumulate on the controller's copy
    // Winning takes the kart away from the driver and brakes it, so it does not roll on behind the
    // results.
    EXPECT_EQ(gm.GetCurrentKart()->brakeInput, 20000.0f);
    EXPECT_FALSE(gm.GetCurrentKart()->canControl);

    gm.GameWin();  // a second call changes nothing
    EXPECT_EQ(Rows(gm).size(), 4u);
    EXPECT_EQ(PlayerData::TotalScore(), 400);
}

// Waits are measured on the game clock from the call to GameWin, so they hold although the time
// scale goes from 0.4 back to 1 on the way.
TEST_F(Results, WinSlowsTimeLocksTheCameraOnOddLevelsAndShowsThePanelAfterFourAndAHalfSeconds) {
    GameManager& gm = Race(1);
    // Control passes to the drivers at seven seconds, so 7.2 puts the win inside a running race.
    runner.StepSeconds(7.2);
    Finish(StatsAt(gm, 0), 0, 7);
    const double startedAt = tw::Time::time;
    gm.GameWin();
    EXPECT_FLOAT_EQ(tw::Time::timeScale, 0.4f);
    EXPECT_EQ(gm.gameState, GameState::GameWin);
    EXPECT_FALSE(gm.uiGameplay->activeSelf());
    EXPECT_TRUE(gm.winPannelPosText->gameObject().activeSelf());
    EXPECT_EQ(gm.raceCamera->viewMode, tw::RaceCamera::ViewMode::Top);

    // By 1.05 seconds the slow motion has ended and the camera has moved from the kart to the
    // finish point.
    runner.StepUntil([&] { return tw::Time::time - startedAt >= 1.05; }, 1000);
    EXPECT_EQ(gm.raceCamera->target.get(), gm.levelManager->finishPoint.get());
    EXPECT_FLOAT_EQ(tw::Time::timeScale, 1.0f);

    // The two checks close in on the 4.5 second delay: at 4.4 the panel is still hidden, and 0.2
    // later it is shown. RaceOver turns true with the panel, not with the call to GameWin.
    runner.StepUntil([&] { return tw::Time::time - startedAt >= 4.4; }, 1000);
    EXPECT_FALSE(gm.winPannel->activeSelf());
    EXPECT_FALSE(RaceReport::RaceOver());
    runner.StepSeconds(0.2);
    EXPECT_TRUE(gm.winPannel->activeSelf());
    EXPECT_TRUE(RaceReport::RaceOver());
    EXPECT_TRUE(gm.winPannelPosText->gameObject().GetComponent<tw::Animator>()->GetBool("isWinPannel"));
    for (auto& kart : *gm.allCars) EXPECT_FALSE(kart->gameObject().activeSelf());
    EXPECT_EQ(AnalyticsEvents::Sent().back(), "Completed Level1");
    EXPECT_EQ(gm.levelManager->vfxEffects->smokeEffects[0]->activeSelf(), true);
}

// The check comes straight after GameWin, while a scheduled lock would still be pending. Level 2
// must schedule none.
TEST_F(Results, EvenLevelTurnsToTheCinematicViewWithoutLocking) {
    GameManager& gm = Race(2);
    gm.GameWin();
    EXPECT_EQ(gm.raceCamera->viewMode, tw::RaceCamera::ViewMode::Cinematic);
    EXPECT_FALSE(gm.IsInvoking("LockCameraOnWin"));
}

// The place counts from one here, unlike carCurrentPos, which counts from zero.
struct PlaceCase {
    int place;
    int coins;
    const char* text;
};
class CoinsByPlace : public Results, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(CoinsByPlace, PlaceDecidesCoinsAndSuffix) {
    const PlaceCase& c = GetParam();
    GameManager& gm = Race(1);
    // A starting total other than zero shows that the award is added and does not replace the
    // total: first place gives 1000 + 500 = 1500, sixth leaves 1000.
    PlayerData::SetTotalScore(1000);
    gm.SetPositionTextWinPannel(c.place);
    EXPECT_EQ(gm.scoreAwarded, c.coins);
    EXPECT_EQ(gm.winPannelPosText->text, c.text);
    EXPECT_EQ(gm.posPannelInWin->text, c.text);
    EXPECT_EQ(gm.scoreLevelText->text, std::to_string(c.coins));
    EXPECT_EQ(PlayerData::TotalScore(), 1000 + c.coins);
}

// The award drops by 100 with each place, from 500 for first down to 0 for sixth.
INSTANTIATE_TEST_SUITE_P(Places, CoinsByPlace,
                         ::testing::Values(PlaceCase{1, 500, "1st"}, PlaceCase{2, 400, "2nd"},
                                           PlaceCase{3, 300, "3rd"}, PlaceCase{4, 200, "4th"},
                                           PlaceCase{5, 100, "5th"},
                                           PlaceCase{6, 0, "6th"}));  // the scene's own text stays

TEST_F(Results, BattlePositionCountsTheComputerKartsStillIn) {
    GameManager& gm = Race(1);
    // Set after loading, so the scene itself is built as an ordinary race and only the position
    // text follows the battle rule.
    MainmenuHandler::Mode = 2;
    // One of the three computer karts is out, though still on screen; another is merely hidden.
    KartElimination::Record(*gm.AIKarts[0]);
    gm.AIKarts[1]->SetActive(false);
    // Three computer karts minus the recorded one leaves 2, and the hidden kart still counts. The
    // panel shows the place as a plain "3" without a suffix, and the award still follows the
    // place: 300 for third.
    gm.SetPositionTextWinPannel(3);
    EXPECT_EQ(gm.Mode2Result, 2);
    EXPECT_EQ(gm.posPannelInWin->text, "3") << "the panel shows the player's own place";
    EXPECT_EQ(gm.scoreAwarded, 300);
}

// The request and the reward are separate steps. Asking for the video pays nothing by itself; the
// coins move in DoubleCoinsRewarded, which adds the race's 500 a second time and pays once per
// race.
TEST_F(Results, DoubleCoinsBringsTheRaceToTwiceTheAwardAndHidesTheButton) {
    BootServices();
    GameManager& gm = Race(1);
    ASSERT_TRUE(GoogleAdMobController::Instance);  // the controller came along from the boot scene
    Finish(StatsAt(gm, 0), 0, 70);
    gm.GameWin();
    ASSERT_EQ(PlayerData::TotalScore(), 500);

    tw::LogCapture log;
    gm.DoubleCoinReWardedVideo();  // no video is ready: nothing is granted
    // The option is recorded even when no video can be shown.
    EXPECT_EQ(GoogleAdMobController::Instance->Option, 3);
    EXPECT_TRUE(log.Contains("Rewarded ad is not ready yet."));
    EXPECT_EQ(PlayerData::TotalScore(), 500);
    EXPECT_TRUE(gm.doubleCoinButton->activeSelf());

    gm.DoubleCoinsRewarded();
    EXPECT_EQ(PlayerData::TotalScore(), 1000);  // what the panel says the race paid
    EXPECT_EQ(gm.scoreLevelText->text, "1000");
    EXPECT_FALSE(gm.doubleCoinButton->activeSelf());
    EXPECT_EQ(RaceReport::Build()["coins"], 1000);
    // A reward reported again, or many times over, pays nothing more.
    for (int again = 0; again < 40; ++again) gm.DoubleCoinsRewarded();
    // The total must stay at 1000 after forty repeats; paying the award each time would have added
    // 40 * 500 = 20000.
    EXPECT_EQ(PlayerData::TotalScore(), 1000);
    EXPECT_EQ(gm.scoreLevelText->text, "1000");
}

struct ProgressCase {
    const char* what;
    int stored;
    int level;
    // Zero means the race was not a random choice. Any other value holds progress back, and the
    // win clears it.
    int randomLevel;
    int expected;
    // Expected twice: in notRandom after the win, and in levelSelectionScreen once Next is
    // pressed.
    bool toLevelList;
};
class Progress : public Results, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(Progress, WinAdvancesProgressUnlessTheRaceWasTheRandomChoice) {
    const ProgressCase& c = GetParam();
    PlayerData::SetLevelsCompleted(c.stored);
    // The stored number need not match the level raced: the random case stores 5 and races level
    // 3.
    tw::PlayerPrefs::SetInt(PrefKeys::RandomLevel, c.randomLevel);
    GameManager& gm = Race(c.level);
    Finish(StatsAt(gm, 0), 5, 90);  // sixth: no coins, but the finish still counts
    gm.GameWin();
    EXPECT_EQ(PlayerData::LevelsCompleted(), c.expected) << c.what;
    EXPECT_EQ(tw::PlayerPrefs::GetInt(PrefKeys::RandomLevel), 0) << c.what;
    EXPECT_EQ(gm.notRandom, c.toLevelList) << c.what;
    EXPECT_EQ(PlayerData::TotalScore(), 0) << c.what;

    gm.NextButton();
    EXPECT_TRUE(gm.loadingScreen->activeSelf());
    EXPECT_EQ(GameManager::levelSelectionScreen, c.toLevelList) << c.what;
    // The scene change takes effect in the next frame, so the active scene can be checked only
    // after one step.
    runner.StepFrame();
    EXPECT_EQ(tw::SceneManager::ActiveSceneName(), "MainMenu");
}

// With 0 stored, winning level 1 gives 1. With 7 stored, level 3 must not lower it. With 2 stored,
// level 3 would be the next step, but as a random choice it leaves 2.
INSTANTIATE_TEST_SUITE_P(Cases, Progress,
                         ::testing::Values(ProgressCase{"first win", 0, 1, 0, 1, true},
                                           ProgressCase{"an old level", 7, 3, 0, 7, true},
                                           ProgressCase{"the random choice", 2, 3, 5, 2, false}));

struct BestCase {
    int stored;
    int time;
    int expected;
};
class BestTime : public Results, public ::testing::WithParamInterface<BestCase> {};

TEST_P(BestTime, OnlyAFasterFinishOrTheFirstOneIsKept) {
    const BestCase& c = GetParam();
    Race(1);
    tw::PlayerPrefs::SetInt(PrefKeys::BestTime, c.stored);
    // A single row is filled by hand, which shows that SetRankProperties stores the best time
    // itself, without GameWin.
    auto* row = tw::SceneManager::ActiveScene()->CreateObject("Row")->AddComponent<RankPropertiesWinPannel>();
    row->SetRankProperties(0, "You", "kart", "", c.time);
    EXPECT_EQ(tw::PlayerPrefs::GetInt(PrefKeys::BestTime), c.expected);
    EXPECT_EQ(row->PlayerTime, c.time);
}

// A stored 0 means no best time yet, so 80 is taken; compared as a real time, 0 could never be
// beaten. A stored 70 survives a finish in 80, and a stored 90 gives way to it.
INSTANTIATE_TEST_SUITE_P(Cases, BestTime,
                         ::testing::Values(BestCase{0, 80, 80}, BestCase{70, 80, 70}, BestCase{90, 80, 80}));

// Only the minutes within the hour are shown: 3725 seconds are 1 hour, 2 minutes and 5 seconds,
// which gives "02:05", and a full hour reads "00:00".
TEST(RaceTimeFormat, MinutesAndSecondsWithHoursDropped) {
    const std::pair<int, const char*> cases[] = {{0, "00:00"},   {59, "00:59"},   {75, "01:15"},
                                                 {600, "10:00"}, {3599, "59:59"}, {3600, "00:00"},
                                                 {3725, "02:05"}};
    for (auto [seconds, text] : cases)
        EXPECT_EQ(RankPropertiesWinPannel::FormatTime(seconds), text) << seconds;
}

TEST_F(Results, FailPathFreezesTheRaceUnderTheFailPanel) {
    BootServices();
    GameManager& gm = Race(1);
    runner.StepSeconds(7.5);
    gm.LevelFailed();
    EXPECT_EQ(gm.gameState, GameState::GameLose);
    EXPECT_EQ(tw::Time::timeScale, 0.0f);
    EXPECT_TRUE(gm.failePanel->activeSelf());
    EXPECT_TRUE(tw::AudioListener::pause());
    EXPECT_EQ(gm.GetCurrentKart()->brakeInput, 20000.0f);
    const double frozen = tw::Time::timeSinceLevelLoad;
    // The runner keeps stepping while the time scale is zero, but the level clock gains nothing,
    // so exact equality is right here.
    runner.StepSeconds(2.0);
    EXPECT_EQ(tw::Time::timeSinceLevelLoad, frozen);
    EXPECT_TRUE(RaceReport::RaceOver());
    EXPECT_EQ(RaceReport::Build()["result"], "lose");

    // The time scale is global, so leaving must set it back to 1 or the menu would start frozen.
    gm.HomeButton();
    EXPECT_EQ(tw::Time::timeScale, 1.0f);
    runner.StepFrame();
    EXPECT_EQ(tw::SceneManager::ActiveSceneName(), "MainMenu");
    EXPECT_FALSE(RaceReport::RaceOver());
    EXPECT_EQ(RaceReport::Build()["result"], "lose");  // the last report outlives its scene
}

// Ranks the karts through their checkpoint counters. Computer karts all get 2, so a player counter
// of 3 leads the field and 0 comes last.
class Knockout : public Results {
  protected:
    // Counters decide the order while the race runs: the player's sets where it ranks.
    void Order(GameManager& gm, int playerCounter) {
        for (auto& kart : *gm.allCars)
            kart->triggeredCheckPoint = kart->stats()->carName == "You" ? playerCounter : 2;
        // The list is re-sorted during play, so frames must pass before allCars->back() can be
        // trusted to be the last kart.
        runner.StepFrames(2);
    }
};

TEST_F(Knockout, LastComputerKartIsTakenOutOfTheRace) {
    GameManager& gm = Race(1);
    runner.StepSeconds(7.2);
    Order(gm, 3);
    // Taken before the elimination, because the kart then leaves allCars. Its object is only
    // switched off, so the pointer can still be read afterwards.
    CheckPointTriggered* last = gm.allCars->back().get();
    const std::string name = last->stats()->carName;
    gm.EliminateLastPlayer();
    EXPECT_EQ(gm.allCars->size(), 3u);
    EXPECT_EQ(gm.totalVehicles, 3);
    EXPECT_FALSE(last->gameObject().activeSelf());
    EXPECT_TRUE(gm.rankItemGameplay[3]->eliminatorImg->activeSelf());
    EXPECT_EQ(gm.eliminatorText->text, name + " Eliminated");
    EXPECT_TRUE(gm.eliminatorText->gameObject().activeSelf());
    runner.StepSeconds(5.1);
    EXPECT_FALSE(gm.eliminatorText->gameObject().activeSelf());
    // The report still lists the kart that allCars has dropped, marked as eliminated.
    EXPECT_EQ(RaceReport::Build()["karts"].back()["eliminated"], true);
}

// The player is treated differently from a computer kart: it stays in the list, loses control and
// is braked at once. The fail panel is still hidden at 2.9 seconds and shown at 3.1.
TEST_F(Knockout, PlayerFoundLastFailsTheLevelThreeSecondsLater) {
    GameManager& gm = Race(1);
    runner.StepSeconds(7.2);
    Order(gm, 0);
    ASSERT_EQ(gm.allCars->back()->stats()->carName, "You");
    gm.EliminateLastPlayer();
    EXPECT_EQ(gm.eliminatorText->text, "You Eliminated");
    EXPECT_EQ(gm.allCars->size(), 4u);
    EXPECT_FALSE(gm.GetCurrentKart()->canControl);
    EXPECT_EQ(gm.GetCurrentKart()->brakeInput, 20000.0f);
    runner.StepSeconds(2.9);
    EXPECT_FALSE(gm.failePanel->activeSelf());
    runner.StepSeconds(0.2);
    EXPECT_TRUE(gm.failePanel->activeSelf());
    EXPECT_EQ(gm.gameState, GameState::GameLose);
}

// The duel starts with two karts although the track has four spawn points. After the first
// knock-out the player is both first and last, so a second call must do nothing: no removal and no
// new text.
TEST_F(Knockout, DuelLeavesThePlayerRacingAlone) {
    GameManager& gm = LoadRace(4, FixtureContent(SquareTrack(4, 4)));  // Super_Challenge
    runner.StepSeconds(7.2);
    Order(gm, 3);
    gm.EliminateLastPlayer();
    ASSERT_EQ(gm.allCars->size(), 1u);
    const std::string text = gm.eliminatorText->text;
    gm.EliminateLastPlayer();
    EXPECT_EQ(gm.allCars->size(), 1u);
    EXPECT_EQ(gm.eliminatorText->text, text);
}

TEST_F(Results, RestartReloadsTheRaceAtOnceAndHomeGoesToTheMenu) {
    GameManager& gm = Race(1);
    gm.PauseButton();
    // Counted after the first load, so the checks below see only the loads caused by the restart.
    const int loads = tw::SceneManager::LoadCount();
    gm.RestartButton();
    EXPECT_EQ(tw::Time::timeScale, 1.0f);
    EXPECT_FALSE(gm.pausePannel->activeSelf());
    EXPECT_TRUE(gm.loadingScreen->activeSelf());
    runner.StepFrame();
    EXPECT_EQ(tw::SceneManager::LoadCount(), loads + 1);
    EXPECT_EQ(tw::SceneManager::ActiveSceneName(), "GamePlay");
    // Only the old manager's address is compared. Its scene has been replaced, so gm must not be
    // read from here on.
    EXPECT_NE(GameManager::Live(), &gm);
    // Loaded once: nothing of the press loads the race a second time later (the battle's wait
    // is four seconds).
    runner.StepSeconds(5.0);
    EXPECT_EQ(tw::SceneManager::LoadCount(), loads + 1);
}

TEST_F(Results, BattleRestartWaitsFourSecondsBehindItsLoadingScreen) {
    MainmenuHandler::levelSelected = 30;
    // The mode has to be published before the scene loads, so that the manager starts as a battle
    // and takes the delayed restart.
    MainmenuHandler::Publish(2);
    RegisterGamePlayScene(FixtureContent(SquareTrack(4, 6)));
    tw::SceneManager::LoadSceneNow("GamePlay");
    GameManager& gm = *GameManager::Live();
    const int loads = tw::SceneManager::LoadCount();
    gm.RestartButton();
    EXPECT_TRUE(gm.MulloadingScreen->activeSelf());
    EXPECT_FALSE(gm.loadingScreen->activeSelf());
    // At 3.9 seconds nothing has been loaded yet; 0.2 later, past the four seconds, exactly one
    // load has happened.
    runner.StepSeconds(3.9);
    EXPECT_EQ(tw::SceneManager::LoadCount(), loads);
    runner.StepSeconds(0.2);
    EXPECT_EQ(tw::SceneManager::LoadCount(), loads + 1);
}

}  // namespace

TEST_F(Results, TheLowTimeWarningFallsSilentAtTheFinish) {
    GameManager& gm = Race(1);
    auto* dashboard = gm.dashboardCanvas->GetComponentInChildren<tw::Dashboard>(true);
    ASSERT_NE(dashboard, nullptr);
    dashboard->OutOfTimerCheck(true);
    // Makes sure the warning is really sounding, so that the silence below comes from GameWin.
    ASSERT_TRUE(dashboard->warningSound->isPlaying());
    Finish(StatsAt(gm, 0), 0, 70);
    gm.GameWin();
    EXPECT_FALSE(dashboard->outOfTime());
    EXPECT_FALSE(dashboard->warningSound->isPlaying());
}
