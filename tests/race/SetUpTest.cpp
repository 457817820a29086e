/*
 * Checks how a race is put together and started: which karts take part, what the track and the
 * start lights show, and when the drivers get control. Setup runs while the scene loads, so stored
 * choices, mode and level must be written before that, and a log capture must exist by then to see
 * setup messages. Later states are reached by stepping the runner, with the hand-over at seven
 * seconds of play as the main landmark. Bad input such as an unknown level or kart index has to
 * end in a fallback and a logged error.
 */
#include "engine/Animation.h"
#include "engine/Device.h"
#include "engine/Time.h"
#include "engine/physics/Rigidbody.h"
#include "race/GameStartAnimation.h"
#include "race/LevelManager.h"
#include "race/PlayerData.h"
#include "tests/race/RaceTestSupport.h"
#include "tracking/CarStats.h"
#include "tracking/CheckPointChecker.h"
#include "tracking/RankItemGameplay.h"
#include "vehicle/AIDriver.h"
#include "vehicle/CarController.h"

namespace {

class RaceSetUp : public ::testing::Test {
  protected:
    void SetUp() override { ResetRaceProcess(); }
    void TearDown() override { tw::Engine::Reset(); }

    // Counts active rows instead of taking the list's size, because rows without a racer are
    // hidden: a duel shows two.
    static int ShownRows(const GameManager& gm) {
        int n = 0;
        for (auto& row : gm.rankItemGameplay) n += row->gameObject().activeSelf() ? 1 : 0;
        return n;
    }
    tw::HeadlessRunner runner;
};

// The chosen kart stands in slot 0 of allCars and the first garage kart is switched off. At the
// hand-over all racing karts get control, and the bodies of all garage karts stop being kinematic,
// including those not chosen.
TEST_F(RaceSetUp, SelectedGarageKartTakesThePlayersSpawnPointAndTheHandOverReleasesEveryPlayerKart) {
    PlayerData::SetKartSelected(2);
    PlayerData::SetKartUnlocked("0,2,");
    tw::LogCapture log;
    GameManager& gm = LoadRace(1);
    ASSERT_EQ(gm.allCars->size(), 6u);
    EXPECT_TRUE(log.ContainsError("1"));  // the menu's mode, as a bare diagnostic
    EXPECT_TRUE(log.Contains("allcars:6"));
    EXPECT_TRUE(log.Contains("Setting car 0 to pos: ("));
    EXPECT_EQ(AnalyticsEvents::Sent(), std::vector<std::string>{"Selected Level1"});
    EXPECT_EQ(gm.lapsCountText->text, "1/1");
    EXPECT_EQ(ShownRows(gm), 6);

    tw::GameObject* chosen = gm.playerKarts[2].get();
    EXPECT_EQ((*gm.allCars)[0]->gameObject().name, chosen->name);
    EXPECT_TRUE(chosen->activeSelf());
    EXPECT_FALSE(gm.playerKarts[0]->activeSelf());
    // Only x and z are compared, so the kart's height above the spawn point is left open.
    const glm::vec3 spawn = gm.levelManager->vehiclePositions[0]->transform.position();
    EXPECT_FLOAT_EQ(chosen->transform.position().x, spawn.x);
    EXPECT_FLOAT_EQ(chosen->transform.position().z, spawn.z);

    // At 6.9 seconds the kart is already known but still held: no control, and a kinematic body
    // that forces cannot move. The next step crosses seven seconds.
    runner.StepSeconds(6.9);
    EXPECT_EQ(gm.GetCurrentKart(), chosen->GetComponent<tw::CarController>());
    EXPECT_FALSE(gm.GetCurrentKart()->canControl);
    EXPECT_EQ(gm.gameState, GameState::Starter);
    EXPECT_TRUE(chosen->GetComponent<tw::Rigidbody>()->isKinematic());

    runner.StepSeconds(0.2);
    EXPECT_EQ(gm.gameState, GameState::GamePlay);
    EXPECT_TRUE(gm.uiGameplay->activeSelf());
    for (auto& kart : *gm.allCars) EXPECT_TRUE(kart->car()->canControl);
    for (auto& kart : gm.playerKarts)
        EXPECT_FALSE(kart->GetComponent<tw::Rigidbody>()->isKinematic()) << kart->name;
}

// The lights are still there at 9.15 seconds and gone at 9.3. The hand-over starts a second run at
// seven seconds, which by itself would hide them only at about 7 + 9.23 = 16.23, so the first run
// must be the one that does it.
TEST_F(RaceSetUp, StartLightsGoGreenAtSixAndVanishAfterNinePointTwoThree) {
    GameManager& gm = LoadRace(1, FixtureContent(SquareTrack(4, 6)));
    tw::GameObject* lights = gm.lightParentObj.get();
    auto* start = lights->GetComponent<GameStartAnimation>();
    runner.StepFrame();
    EXPECT_TRUE(gm.startAnimCanvas->activeSelf());
    EXPECT_TRUE(lights->activeSelf());
    EXPECT_EQ(start->lightImages[0]->sprite, "LightRed");
    runner.StepSeconds(6.05);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(start->lightImages[i]->sprite, "LightGreen");
        EXPECT_TRUE(start->greenGlowObj[i]->activeSelf());
    }
    runner.StepSeconds(1.6);  // 7.65 s
    EXPECT_TRUE(lights->GetComponent<tw::Animation>()->IsPlaying("LightsHide"));
    runner.StepSeconds(1.5);  // 9.15 s
    EXPECT_TRUE(lights->activeSelf());
    runner.StepSeconds(0.15);  // 9.3 s: the first run hides them although the second has begun
    EXPECT_FALSE(lights->activeSelf());
}

// Paused time does not count: 3.0 seconds before the pause and 3.9 after it make 6.9, still
// without control, and 0.2 more passes seven. The twenty seconds in between add nothing.
TEST_F(RaceSetUp, PausedCountdownHoldsTheHandOverUntilSevenSecondsOfPlay) {
    GameManager& gm = LoadRace(1, FixtureContent(SquareTrack(4, 6)));
    runner.StepSeconds(3.0);
    gm.PauseButton();
    EXPECT_FALSE(gm.lightParentObj->activeSelf());
    EXPECT_TRUE(gm.pausePannel->activeSelf());
    runner.StepSeconds(20.0);
    EXPECT_EQ(gm.gameState, GameState::GamePause);
    EXPECT_FALSE(gm.GetCurrentKart()->canControl);

    gm.ResumeButton();
    // The state already reads GamePlay here although the karts are still held, so it does not
    // prove that the player has control.
    EXPECT_EQ(gm.gameState, GameState::GamePlay);
    EXPECT_FALSE(gm.pausePannel->activeSelf());
    runner.StepSeconds(3.9);
    EXPECT_FALSE(gm.GetCurrentKart()->canControl);
    runner.StepSeconds(0.2);
    EXPECT_TRUE(gm.GetCurrentKart()->canControl);
    EXPECT_TRUE(gm.lightParentObj->activeSelf());  // the hand-over's run shows them again
}

TEST_F(RaceSetUp, DuelLevelRacesExactlyTwoKarts) {
    GameManager& gm = LoadRace(4);  // THAILAND, Super_Challenge
    ASSERT_EQ(gm.allCars->size(), 2u);
    // The opponent is the first computer kart; the next one stays switched off.
    EXPECT_EQ((*gm.allCars)[1]->gameObject().name, gm.AIKarts[0]->name);
    EXPECT_FALSE(gm.AIKarts[1]->activeSelf());
    EXPECT_EQ(ShownRows(gm), 2);
    runner.StepSeconds(7.2);
    EXPECT_EQ(gm.totalVehicles, 2);
    // Skips the first character, the player's current rank, and checks only the size of the field.
    EXPECT_EQ(gm.positionText->text.substr(1), "/2");
}

// The number of spawn points decides the field: four of them give the player and computer karts 0
// to 2, and kart 3 stays off.
TEST_F(RaceSetUp, TrackWithFourSpawnPointsRacesFour) {
    GameManager& gm = LoadRace(1, FixtureContent(SquareTrack(4, 4)));
    ASSERT_EQ(gm.allCars->size(), 4u);
    EXPECT_EQ(ShownRows(gm), 4);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(gm.AIKarts[i]->activeSelf());
    EXPECT_FALSE(gm.AIKarts[3]->activeSelf());
    // A kart tagged "Cars" must follow the track's waypoints. Any other kart must have no route,
    // either because it has no AI driver or because its driver was given none.
    for (auto& kart : *gm.allCars)
        EXPECT_EQ(
            kart->GetComponent<tw::AIDriver>() ? kart->GetComponent<tw::AIDriver>()->route.get() : nullptr,
            kart->gameObject().CompareTag("Cars") ? gm.levelManager->waypointsAIContainer.get() : nullptr);

    runner.StepSeconds(7.2);
    // The rows follow the standings, so the player may be in any of them. It is found by name,
    // must appear exactly once, and is the only green row among white ones.
    std::vector<std::string> rowNames;
    for (int i = 0; i < 4; ++i) rowNames.push_back(gm.rankItemGameplay[i]->driverName->text);
    EXPECT_EQ(std::count(rowNames.begin(), rowNames.end(), "You"), 1);
    for (int i = 0; i < 4; ++i) {
        const bool you = rowNames[i] == "You";
        EXPECT_EQ(gm.rankItemGameplay[i]->driverName->color, you ? glm::vec4(0, 1, 0, 1) : glm::vec4(1));
    }
}

// The finish is the last checkpoint, not an extra one: with five checkpoints the numbers run from
// 1 to 5 and the fifth is the finish point.
TEST_F(RaceSetUp, TrackNumbersItsCheckpointsFromOneInDrivingOrder) {
    GameManager& gm = LoadRace(1, FixtureContent(SquareTrack(5, 6)));
    runner.StepFrame();
    const auto& cps = gm.positionCheckPoints;
    ASSERT_EQ(cps.size(), 5u);
    for (size_t i = 0; i < cps.size(); ++i)
        EXPECT_EQ(cps[i]->GetComponent<CheckPointChecker>()->checkPointNumber, static_cast<int>(i) + 1);
    EXPECT_EQ(cps.back()->name, "FinishPoint");
}

TEST_F(RaceSetUp, TimeOutLevelBringsItsPickupsBackAtEveryLapAndANormalLevelHasNone) {
    GameManager& timed = LoadRace(5, FixtureContent(SquareTrack(4, 6)));  // INDIA, Time_Out
    LevelManager* level = timed.levelManager.get();
    EXPECT_TRUE(level->timeCheckPointParent->activeSelf());
    EXPECT_FALSE(level->fuelTankParent->activeSelf());
    ASSERT_EQ(level->collectableObject.size(), 2u);
    // Switching the pickup off stands in for collecting it; the completed lap must switch it on
    // again.
    level->collectableObject[0]->SetActive(false);
    timed.OnLapCompleted(1);
    EXPECT_TRUE(level->collectableObject[0]->activeSelf());

    // Clears the first race before the second is loaded. The references timed and level belong to
    // the old scene and must not be used after this.
    ResetRaceProcess();
    GameManager& normal = LoadRace(1, FixtureContent(SquareTrack(4, 6)));
    EXPECT_TRUE(normal.levelManager->collectableObject.empty());
    EXPECT_FALSE(normal.levelManager->timeCheckPointParent->activeSelf());
}

TEST_F(RaceSetUp, OpenCircuitWearsTheThaiPictures) {
    GameManager& gm = LoadRace(18, FixtureContent(SquareTrack(4, 6)));  // THAILANDOPEN
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(gm.changeableRegionalData.empty());
    for (auto& region : gm.changeableRegionalData)
        EXPECT_EQ(region.changeableMaterial->mainTexture, "THAILAND/" + region.materialName);
}

// A battle skips the countdown and is in play by the first frame. Its computer karts chase a
// target instead of following a route.
TEST_F(RaceSetUp, BattleStartsInPlayWithChasingDriversAndNoSelectedLevelEvent) {
    MainmenuHandler::levelSelected = 32;  // UAEOPEN
    MainmenuHandler::Mode = 2;
    MainmenuHandler::Publish(2);
    auto content = FixtureContent(SquareTrack(4, 6));
    RegisterGamePlayScene(content);
    tw::LogCapture log;
    tw::SceneManager::LoadSceneNow("GamePlay");
    GameManager& gm = *GameManager::Live();
    EXPECT_TRUE(log.Contains("Mode2 Instantiate"));
    // The list counts from zero, so level 32 is entry 31.
    EXPECT_EQ(content->gameData->levelSelectionData[31].matchType, MatchType::Multiplayer);
    EXPECT_TRUE(AnalyticsEvents::Sent().empty());
    for (auto& kart : gm.AIKarts)
        EXPECT_EQ(kart->GetComponent<tw::AIDriver>()->drivingType, tw::AIDriver::DrivingType::ChaseTarget);
    for (auto& region : gm.changeableRegionalData)
        EXPECT_EQ(region.changeableMaterial->mainTexture, "UAE/" + region.materialName);

    // Without a network the notice appears during play. Calling netConnection while still offline
    // must leave it up; it goes away once a call finds a connection, and mobile data is enough.
    tw::Device::OverrideReachability(tw::NetworkReachability::NotReachable);
    runner.StepFrame();
    EXPECT_EQ(gm.gameState, GameState::GamePlay);
    EXPECT_TRUE(gm.connectToInternet->activeSelf());
    gm.netConnection();
    EXPECT_TRUE(gm.connectToInternet->activeSelf());
    tw::Device::OverrideReachability(tw::NetworkReachability::ReachableViaCarrierDataNetwork);
    gm.netConnection();
    EXPECT_FALSE(gm.connectToInternet->activeSelf());
}

TEST_F(RaceSetUp, LevelOutsideTheListRacesLevelOneWithAnError) {
    tw::LogCapture log;
    GameManager& gm = LoadRace(99, FixtureContent(SquareTrack(4, 6)));
    EXPECT_TRUE(log.ContainsError("Level 99 does not exist"));
    // The selected level is corrected as well, so code that reads it later agrees with the track
    // that was built.
    EXPECT_EQ(MainmenuHandler::levelSelected, 1);
    EXPECT_NE(gm.levelManager.get(), nullptr);
}

// Index 42 names no kart, so setup logs an error and uses index 0.
TEST_F(RaceSetUp, StoredKartIndexOutsideTheGarageFallsBackToTheFirstKart) {
    PlayerData::SetKartSelected(42);
    tw::LogCapture log;
    GameManager& gm = LoadRace(1, FixtureContent(SquareTrack(4, 6)));
    EXPECT_TRUE(log.ContainsError("KartSelected"));
    EXPECT_EQ((*gm.allCars)[0]->gameObject().name, gm.playerKarts[0]->name);
}

TEST_F(RaceSetUp, StoredKartPastAShortKartListRacesTheFirstKartAndEveryoneDrives) {
    auto content = FixtureContent(SquareTrack(4, 6));
    // Five karts allow indices 0 to 4, so the stored 6 must fall back to 0 and not read past the
    // end.
    content->karts.resize(5);  // a garage list shorter than the stored choice
    PlayerData::SetKartSelected(6);
    tw::LogCapture log;
    GameManager& gm = LoadRace(1, content);
    EXPECT_TRUE(log.ContainsError("KartSelected"));
    ASSERT_EQ(gm.playerKarts.size(), 5u) << "one player kart per loaded kart";
    EXPECT_EQ((*gm.allCars)[0]->gameObject().name, gm.playerKarts[0]->name);
    std::vector<glm::vec3> start;
    for (auto& entry : *gm.allCars) start.push_back(entry->transform().position());
    // Seven seconds go on the countdown, which leaves about five for the computer karts to cover
    // the distance checked below.
    runner.StepSeconds(12.0);
    ASSERT_NE(gm.GetCurrentKart(), nullptr);
    EXPECT_EQ(&gm.GetCurrentKart()->gameObject(), gm.playerKarts[0].get());
    for (size_t i = 1; i < gm.allCars->size(); ++i)
        EXPECT_GT(glm::distance((*gm.allCars)[i]->transform().position(), start[i]), 5.0f)
            << "computer kart " << i << " drives";
}

struct NoTrackCase {
    const char* what;
    bool headless;
};
class NoTrack : public RaceSetUp, public ::testing::WithParamInterface<NoTrackCase> {};

// Without a track the race cannot start, and the way out depends on the run: with a window another
// scene takes over, while a headless run asks to quit because nobody is there to use a menu.
TEST_P(NoTrack, ARaceWithoutATrackLeavesAtOnceAndCountsNoSelectedLevel) {
    RaceOptions::headless = GetParam().headless;
    // A battle asked for on a racing country: there is no arena to build.
    MainmenuHandler::levelSelected = 1;
    MainmenuHandler::Mode = 2;
    MainmenuHandler::Publish(2);
    RegisterGamePlayScene(FixtureContent(SquareTrack(4, 6)));
    tw::LogCapture log;
    tw::SceneManager::LoadSceneNow("GamePlay");
    EXPECT_TRUE(log.ContainsError("No track was built for level 1"));
    EXPECT_TRUE(GameManager::raceCouldNotStart);
    EXPECT_TRUE(AnalyticsEvents::Sent().empty());
    // The failure is known as soon as the scene has loaded, but leaving it takes a frame.
    runner.StepFrame();
    if (GetParam().headless) {
        EXPECT_TRUE(tw::Device::quitRequested()) << "a headless run ends";
    } else {
        ASSERT_NE(tw::SceneManager::ActiveScene(), nullptr);
        EXPECT_EQ(GameManager::Live(), nullptr) << "the race scene has gone";
        EXPECT_FALSE(tw::Device::quitRequested());
    }
}

// The text becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Runs, NoTrack,
                         ::testing::Values(NoTrackCase{"window", false}, NoTrackCase{"headless", true}),
                         [](const ::testing::TestParamInfo<NoTrackCase>& info) { return info.param.what; });

}  // namespace
