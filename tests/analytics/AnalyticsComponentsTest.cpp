// The game's analytics components and events, in scenes and in whole runs of the game.
#include <fstream>
#include <set>
#include <sstream>

#include "analytics/AnalyticsEvents.h"
#include "analytics/AnalyticsObject.h"
#include "analytics/OwnAnalytics.h"
#include "engine/Device.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "frontend/MainmenuHandler.h"
#include "race/GameManager.h"
#include "race/RaceOptions.h"
#include "race/RaceReport.h"
#include "scenes/GamePlayScene.h"
#include "tests/analytics/AnalyticsTestSupport.h"
#include "tracking/PlayerCollisionDetection.h"

namespace analytics_test {
namespace {

namespace fs = std::filesystem;

int CountNamed(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}

// The dependency check has to answer first, so that the version event is already sent and the
// level calls land behind it in a known order.
TEST_F(AnalyticsWorld, LevelEventsCarryTheirOneParameter) {
    AnalyticsObject::Create(*tw::SceneManager::ActiveScene());
    ASSERT_TRUE(RunUntilAnswered());
    OwnAnalytics& own = *OwnAnalytics::instance;
    own.level_start(7);
    own.LevelComplete(7);
    own.LevelFail(7);
    // Bound by name, as a scene's button or animation reaches them.
    ASSERT_TRUE(own.CallMethod("LevelFail", 8));

    struct Expected {
        const char* name;
        const char* parameter;
        int value;
    };
    const Expected expected[] = {{"Level_start", "start_index", 7},
                                 {"Level_complete", "complete_index", 7},
                                 {"level_fail", "fail", 7},
                                 {"level_fail", "fail", 8}};
    auto events = Events();
    // One version event, three direct calls and one call by name make five events.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0]["name"], tw::Device::applicationVersion());
    EXPECT_EQ(events[0]["parameters"], nlohmann::json::object());
    // Index 0 is the version event, so expected entry i is compared with event i + 1: the call by
    // name, entry 3, is event 4. Order counts here as well as content.
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = events[i + 1];
        EXPECT_EQ(e["name"], expected[i].name);
        // Comparing the whole parameters object means that a second, unexpected parameter fails
        // the test as much as a wrong value does.
        EXPECT_EQ(e["parameters"], nlohmann::json({{expected[i].parameter, expected[i].value}})) << e;
    }
}

// The scene's builder makes a new analytics object on each load, so three loads make three
// candidates while a single version event may reach the file. The instance must still be set after
// the scenes that held earlier copies have been replaced.
TEST_F(AnalyticsWorld, LaterCopiesInLaterScenesSendNoSecondVersionEvent) {
    tw::SceneManager::Register("Menu", [](tw::Scene& s) { AnalyticsObject::Create(s); });
    tw::HeadlessRunner runner;
    for (int load = 0; load < 3; ++load) {
        tw::SceneManager::LoadSceneNow("Menu");
        // A few frames between loads let the objects of the scene just loaded run before the next
        // load replaces them.
        runner.StepFrames(3);
    }
    // The answer may come after the last load, so the count is taken once the check is over and
    // two more frames have passed.
    ASSERT_TRUE(RunUntilAnswered());
    runner.StepFrames(2);
    EXPECT_EQ(CountNamed(Names(), tw::Device::applicationVersion()), 1);
    EXPECT_TRUE(OwnAnalytics::instance);
}

class RaceAnalytics : public AnalyticsWorld {
  protected:
    void SetUp() override {
        // The base set-up resets the game process, so the content directory is set after it.
        AnalyticsWorld::SetUp();
        RaceOptions::contentDir = TW_SOURCE_DIR "/content";
    }
    // The choice of level and mode goes in before the scene is loaded, as the menu would have left
    // it. The load is finished when LoadSceneNow returns, so the analytics object can be put into
    // the new active scene and the live manager can be returned. The tests pass mode 2 for the
    // battle on level 30 and mode 1 for the race on level 5.
    static GameManager& Load(int level, int mode) {
        MainmenuHandler::levelSelected = level;
        MainmenuHandler::Mode = mode;
        MainmenuHandler::Publish(mode);
        RegisterGamePlayScene();
        tw::SceneManager::LoadSceneNow("GamePlay");
        AnalyticsObject::Create(*tw::SceneManager::ActiveScene());
        return *GameManager::Live();
    }
};

TEST_F(RaceAnalytics, ALostBattleIsAFailureNotACompletedLevel) {
    RaceOptions::autoplay = true;
    GameManager& gm = Load(30, 2);
    tw::HeadlessRunner runner;
    runner.StepSeconds(8.0);  // past the start sequence
    // Every rival rams the player until the health bar is empty.
    tw::GameObject* rival = gm.AIKarts.front().get();
    ASSERT_TRUE(rival && PlayerCollisionDetection::instance);
    tw::Collider* body = rival->GetComponent<tw::Collider>();
    ASSERT_TRUE(body);
    // The trigger handler is called directly, so the hits depend neither on where the karts are
    // nor on the physics step.
    for (int hit = 0; hit < 25; ++hit) PlayerCollisionDetection::instance->OnTriggerEnter(*body);
    // The limit of 60 * 60 = 3600 turns a battle that never ends into a failed assertion instead
    // of a hang.
    ASSERT_TRUE(runner.StepUntil([] { return RaceReport::RaceOver(); }, 60 * 60));
    ASSERT_TRUE(gm.resultPanelShown());
    EXPECT_FALSE(gm.PlayerWon());

    // The check answers on real time while the battle is stepped as fast as it can be, so the
    // events are read after waiting for the answer.
    ASSERT_TRUE(RunUntilAnswered());
    const auto names = Names();
    EXPECT_EQ(CountNamed(names, "Completed Level30"), 0);
    EXPECT_EQ(CountNamed(names, "Level_complete"), 0);
    EXPECT_EQ(CountNamed(names, "level_fail"), 1);
    EXPECT_EQ(CountNamed(names, "Level_start"), 1);
    // Sent() is the game's own list inside this process, whereas the names above come from the
    // files in the data directory.
    EXPECT_TRUE(AnalyticsEvents::Sent().empty());  // no "Selected Level" in the battle either
}

TEST_F(RaceAnalytics, ATimeOutFailureSendsOneFailEvent) {
    // With nobody driving, the player's race can end through the clock, which is the failure
    // wanted here.
    RaceOptions::idle = true;
    Load(5, 1);
    tw::HeadlessRunner runner;
    // Ten times the battle's limit, 36000, because the race has to run until its time is used up.
    ASSERT_TRUE(runner.StepUntil([] { return RaceReport::RaceOver(); }, 60L * 60 * 10));
    // Extra frames after the end give a repeated fail event the chance to appear before the count.
    runner.StepFrames(30);
    ASSERT_TRUE(RunUntilAnswered());
    const auto names = Names();
    EXPECT_EQ(CountNamed(names, "Selected Level5"), 1);
    EXPECT_EQ(CountNamed(names, "level_fail"), 1);
    EXPECT_EQ(CountNamed(names, "Completed Level5"), 0);
}

// The whole program, as a player or a script runs it.
struct GameRun : ::testing::Test {
    void SetUp() override { dir = FreshDir("tw-analytics-run-XXXXXX"); }
    void TearDown() override { fs::remove_all(dir); }
    // Reads the files without a flush, because the game that wrote them was a separate process and
    // has already ended. An event without a name becomes an empty string, so the list keeps one
    // entry per event.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : sdk::AnalyticsBackend::ReadEvents(dir)) names.push_back(e.value("name", ""));
        return names;
    }
    std::string dir;
};

TEST_F(GameRun, AWonLevelLeavesOneSelectedAndOneCompletedLine) {
    const ProcessRun run = RunGameBinary("--headless --fast --level 7 --autoplay --data-dir " + dir);
    ASSERT_EQ(run.status, 0) << run.out;
    const auto names = Names();
    EXPECT_EQ(CountNamed(names, "Selected Level7"), 1);
    EXPECT_EQ(CountNamed(names, "Completed Level7"), 1);
    EXPECT_EQ(CountNamed(names, "Level_start"), 1);
    EXPECT_EQ(CountNamed(names, "Level_complete"), 1);
    // The version event, which the in-process tests look up through
    // tw::Device::applicationVersion().
    EXPECT_EQ(CountNamed(names, "1.0.0"), 1);

    // A second run in the same place keeps the first run's lines and the same user.
    ASSERT_EQ(RunGameBinary("--headless --fast --level 7 --autoplay --data-dir " + dir).status, 0);
    const auto events = sdk::AnalyticsBackend::ReadEvents(dir);
    // One line from each of the two runs: had the second run started the file afresh, this would
    // be 1.
    EXPECT_EQ(CountNamed(Names(), "Completed Level7"), 2);
    // The set folds equal ids together, so size 1 means that both runs used the same user. It also
    // fails with size 0 if no event had an id at all.
    std::set<std::string> users;
    for (const auto& e : events)
        if (e.contains("user_id")) users.insert(e["user_id"].get<std::string>());
    EXPECT_EQ(users.size(), 1u);
}

TEST_F(GameRun, AFailingDependencyCheckIsOneErrorLineAndNoEvents) {
    // The second argument is an environment setting for the game, which makes its dependency check
    // give this failing answer.
    const ProcessRun run =
        RunGameBinary("--headless --fast --level 7 --autoplay --data-dir " + dir + " --log-level error",
                      "TARNWHEEL_ANALYTICS_DEPENDENCIES=UnavailableMissing");
    // Failing analytics must not fail the game: the level is still played and the status is 0.
    ASSERT_EQ(run.status, 0) << run.out;
    int errors = 0;
    std::istringstream lines(run.out);
    // Each output line adds 1 if it holds the message and 0 if not, so a message repeated on later
    // frames would push the count above 1.
    for (std::string line; std::getline(lines, line);)
        errors +=
            line.find("Could not resolve all Firebase dependencies: UnavailableMissing") != std::string::npos;
    EXPECT_EQ(errors, 1) << run.out;
    EXPECT_TRUE(Names().empty());
}

}  // namespace
}  // namespace analytics_test
