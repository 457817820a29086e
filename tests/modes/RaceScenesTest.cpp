// The match types in the real race scene, built from the shipped content, with the computer
// driving the player's kart or the kart standing still.
#include <algorithm>

#include "engine/Time.h"
#include "modes/FuelTrial.h"
#include "modes/KnockoutTrial.h"
#include "modes/PickUpHelper.h"
#include "modes/TimeTrial.h"
#include "race/LevelManager.h"
#include "race/PlayerData.h"
#include "tests/race/RaceTestSupport.h"
#include "tracking/CarStats.h"
#include "tracking/CollisionDetection.h"
#include "tracking/PlayerCollisionDetection.h"
#include "vehicle/CarController.h"
#include "vehicle/Dashboard.h"

namespace {

// Plays whole races in the real game scene and checks how they end, both for the single-race rules
// (time out, fuel, knockout) and for the battle. A test chooses who drives by setting
// RaceOptions::idle or RaceOptions::autoplay, loads a level through LoadRace or LoadBattle, and
// steps the scene with RunToTheEnd. It then reads the outcome from the panels, the log, the saved
// preferences and RaceReport::Build. Options, mode and level live in static state, so the process
// is reset around each test, and tests that run several races reset between them and set their
// options again before loading.
class MatchRaces : public ::testing::Test {
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResetRaceProcess();
        tw::Log::SetEchoToStderr(false);
    }
    // Steps a new headless runner until the report says the race is over. The limit of 60 * 60 *
    // 10 = 36000 keeps a race that never ends from hanging the suite: the tests assert on the
    // result, so reaching the limit shows up as a failure there.
    static bool RunToTheEnd() {
        tw::HeadlessRunner runner;
        return runner.StepUntil([] { return RaceReport::RaceOver(); }, 60L * 60 * 10);
    }
    // Selects the level and mode 2 before the scene is loaded, because the scene takes them up
    // while it is being built. The reference returned belongs to the live scene and must not be
    // used after another load or a Reset.
    static GameManager& LoadBattle(int level) {
        MainmenuHandler::levelSelected = level;
        MainmenuHandler::Mode = 2;
        MainmenuHandler::Publish(2);
        RegisterGamePlayScene();
        tw::SceneManager::LoadSceneNow("GamePlay");
        return *GameManager::Live();
    }
};

TEST_F(MatchRaces, ATimeOutLevelIsLostStandingStillAndWonTakingThePickups) {
    RaceOptions::idle = true;
    {
        // The inner block ends the log capture and the first race's reference before the process
        // is reset for the second run.
        tw::LogCapture log;
        GameManager& gm = LoadRace(5);
        ASSERT_TRUE(RunToTheEnd());
        EXPECT_TRUE(gm.failePanel->activeSelf());
        EXPECT_EQ(log.Count("Level Failed"), 1);
        EXPECT_EQ(gm.dashboardCanvas->GetComponent<tw::Dashboard>()->timerText->text, "00 : 01");
        EXPECT_EQ(RaceReport::Build()["result"], "lose");
    }
    Reset();
    RaceOptions::autoplay = true;
    GameManager& gm = LoadRace(5);
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_TRUE(gm.winPannel->activeSelf());
    EXPECT_EQ(RaceReport::Build()["result"], "win");
    // The single race's result buttons, not the battle's.
    EXPECT_TRUE(gm.winPannel->FindChild("NextButton")->activeSelf());
    EXPECT_TRUE(gm.winPannel->FindChild("RestartButton")->activeSelf());
    EXPECT_FALSE(gm.winPannel->FindChild("NextButtonMul")->activeSelf());
}

TEST_F(MatchRaces, EachMatchTypePutsItsOwnRuleOnTheTrackWithItsInitialValues) {
    struct Case {
        int level;
        bool timeOut, fuel, knockout;
    };
    // Level 1 is the control case with none of the three rules; each other level must carry its
    // own rule and neither of the other two.
    const Case cases[] = {
        {1, false, false, false}, {5, true, false, false}, {7, false, true, false}, {8, false, false, true}};
    for (const Case& c : cases) {
        Reset();
        LevelManager& level = *LoadRace(c.level).levelManager;
        const auto* timeOut = level.GetComponent<TimeTrial>();
        const auto* knockout = level.GetComponent<KnockoutTrial>();
        EXPECT_EQ(timeOut != nullptr, c.timeOut) << c.level;
        EXPECT_EQ(level.GetComponent<FuelTrial>() != nullptr, c.fuel) << c.level;
        EXPECT_EQ(knockout != nullptr, c.knockout) << c.level;
        if (timeOut) {
            EXPECT_FLOAT_EQ(timeOut->levelTime, 30.0f);
        }
        if (knockout) {
            EXPECT_FLOAT_EQ(knockout->knockoutTotalTime, 25.0f);
        }
        EXPECT_EQ(level.fuelTankParent->activeSelf(), c.fuel) << c.level;
        if (c.fuel) {
            // The sizes must match before the loop below indexes both lists with the same i. The
            // comparison is of the objects themselves, so on a fuel level the collectables are the
            // very tanks in fuelTankObj, in the same order.
            ASSERT_EQ(level.collectableObject.size(), level.fuelTankObj.size());
            for (size_t i = 0; i < level.fuelTankObj.size(); ++i)
                EXPECT_EQ(level.collectableObject[i].get(), level.fuelTankObj[i].get());
        }
    }
}

TEST_F(MatchRaces, AFuelLevelIsLostStandingStillUntilTheTankIsDryAndWonTakingTheCans) {
    RaceOptions::idle = true;
    {
        GameManager& gm = LoadRace(7);
        ASSERT_TRUE(RunToTheEnd());
        EXPECT_TRUE(gm.failePanel->activeSelf());
        // This is an exact comparison, so the tank has to stop at zero and not run slightly below
        // it.
        EXPECT_EQ(gm.currentKart->fuelTank, 0.0f);
        EXPECT_EQ(RaceReport::Build()["result"], "lose");
    }
    Reset();
    RaceOptions::autoplay = true;
    GameManager& gm = LoadRace(7);
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_TRUE(gm.winPannel->activeSelf());
    EXPECT_GT(gm.currentKart->fuelTank, 0.0f);
}

TEST_F(MatchRaces, ABattleEndsOnTheResultsScreenAndCountsOneWinAtMost) {
    RaceOptions::autoplay = true;
    tw::LogCapture log;
    GameManager& gm = LoadBattle(30);
    tw::HeadlessRunner runner;
    // Two frames let the scene's start-up work run before the checkpoint is looked at.
    runner.StepFrames(2);
    EXPECT_FALSE(gm.levelManager->rankPositionCheckPoints.back()->activeSelf());  // no laps in the battle
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_TRUE(gm.winPannel->activeSelf());
    const nlohmann::json report = RaceReport::Build();
    EXPECT_GE(report["place"].get<int>(), 1);
    // The battle is decided once: a single finish, one win counted.
    EXPECT_TRUE(gm.winPannel->FindChild("NextButtonMul")->activeSelf());
    EXPECT_FALSE(gm.winPannel->FindChild("NextButton")->activeSelf());
    // A win has to be established first, since the count of one saved win below holds only for a
    // won battle.
    ASSERT_EQ(report["result"], "win");
    EXPECT_EQ(log.Count("LevelPhinsih"), 1);
    EXPECT_EQ(tw::PlayerPrefs::GetInt(PrefKeys::MultiplayerGamesWon), 1);
}

// When the computer karts went out of the battle just run, in seconds, in order.
std::vector<double> EliminationTimes() {
    std::vector<double> out;
    const nlohmann::json report = RaceReport::Build();
    // A kart without a numeric time is skipped, so a battle in which no computer kart went out
    // gives an empty list.
    for (const auto& kart : report["karts"])
        if (kart["name"] != "You" && kart["eliminatedAt"].is_number()) out.push_back(kart["eliminatedAt"]);
    // Sorting makes two runs comparable whatever order the report lists the karts in.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(MatchRaces, AStandingPlayerIsWornDownByChasersThatTakeTurnsAndKeepClearOfEachOther) {
    RaceOptions::idle = true;
    // The seed is set before the scene loads, so that random choices made during loading repeat as
    // well.
    tw::Random::InitState(3);
    tw::LogCapture log;
    GameManager& gm = LoadBattle(31);
    ASSERT_TRUE(RunToTheEnd());
    const nlohmann::json report = RaceReport::Build();
    EXPECT_EQ(report["result"], "lose");
    const int place = report["place"];
    EXPECT_GE(place, 2);
    EXPECT_LE(place, 6);
    // With three karts still in, for example, the player must be placed fourth.
    EXPECT_EQ(place, gm.KartsStillIn() + 1) << "behind every kart still in the arena";
    EXPECT_LE(gm.scoreAwarded, 500);
    EXPECT_EQ(tw::PlayerPrefs::GetInt(PrefKeys::MultiplayerGamesWon), 0);
    // The player took the 19 hits that knock it out; the chasers touched each other less often
    // than that (each such bump is logged once for either kart).
    EXPECT_LT(log.Count("ENEMYHIT") / 2, 19);
}

TEST_F(MatchRaces, TheSeedChangesHowABattleGoes) {
    RaceOptions::autoplay = true;
    std::vector<std::vector<double>> runs;
    for (uint64_t seed : {1u, 4u}) {
        Reset();
        // Set again for each seed because the Reset above comes after the assignment at the top of
        // the test.
        RaceOptions::autoplay = true;
        tw::Random::InitState(seed);
        LoadBattle(32);
        ASSERT_TRUE(RunToTheEnd()) << seed;
        runs.push_back(EliminationTimes());
        // Two empty lists would compare equal, so each run must have at least one elimination for
        // the comparison below to say anything about the seed.
        EXPECT_FALSE(runs.back().empty()) << seed;
    }
    EXPECT_NE(runs[0], runs[1]);
}

TEST_F(MatchRaces, ABattleRestartedFromThePauseFreezesTheRaceUntilItReloads) {
    RaceOptions::idle = true;
    GameManager& gm = LoadBattle(30);
    tw::HeadlessRunner runner;
    runner.StepSeconds(20.0);  // the chasers are at the player
    gm.PauseButton();
    // Position and health of each kart at the moment of the pause, in the order of allCars, so
    // that index i means the same kart when they are compared later.
    std::vector<std::pair<glm::vec3, int>> before;
    for (auto& entry : *gm.allCars)
        before.emplace_back(entry->transform().position(), entry->stats()->carHealth);
    const int won = tw::PlayerPrefs::GetInt(PrefKeys::MultiplayerGamesWon);
    const int coins = PlayerData::TotalScore();
    gm.RestartButton();
    EXPECT_TRUE(gm.MulloadingScreen->activeSelf());
    runner.StepSeconds(3.9);
    // This has to hold before the loop, because gm and its karts may only be read while their
    // scene is still the live one.
    ASSERT_EQ(GameManager::Live(), &gm) << "still behind the loading screen";
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ((*gm.allCars)[i]->transform().position(), before[i].first)
            << "kart " << i << " stood still";
        EXPECT_EQ((*gm.allCars)[i]->stats()->carHealth, before[i].second) << "kart " << i;
    }
    EXPECT_FALSE(gm.gameWinCheck);
    EXPECT_EQ(tw::PlayerPrefs::GetInt(PrefKeys::MultiplayerGamesWon), won);
    EXPECT_EQ(PlayerData::TotalScore(), coins);
    // Together with the 3.9 seconds above this makes 4.2, so the reload has to fall between 3.9
    // and 4.2 seconds after the button.
    runner.StepSeconds(0.3);
    ASSERT_NE(GameManager::Live(), nullptr);
    EXPECT_NE(GameManager::Live(), &gm) << "the battle reloaded";
    // The time scale is static and outlives a scene, so a value left over from the pause would
    // hold back the new battle too.
    EXPECT_EQ(tw::Time::timeScale, 1.0f);
}

}  // namespace
