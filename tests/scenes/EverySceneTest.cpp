#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameScenes.h"
#include "engine/Engine.h"
#include "engine/HeadlessRunner.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "frontend/MainmenuHandler.h"
#include "race/RaceOptions.h"

namespace {

class EveryScene : public ::testing::Test {
  protected:
    void SetUp() override { Fresh(); }
    void TearDown() override { tw::Engine::Reset(); }
    static void Fresh() {
        tw::Engine::Reset();
        RaceOptions::contentDir = TW_SOURCE_DIR "/content";
        RaceOptions::autoplay = true;
        RegisterGameScenes();
    }
};

// Every scene the game registers, built and run for a second as the application would, reports
// no error: every button finds its method, every delayed call its receiver and argument.
TEST_F(EveryScene, BuildsAndRunsWithoutAnErrorLine) {
    struct Case {
        std::string scene;
        int level;  // for the race scene
        int mode;   // 1 race, 2 battle
    };
    std::vector<Case> cases;
    for (const std::string& name : tw::SceneManager::RegisteredNames())
        if (name != "GamePlay") cases.push_back({name, 1, 1});
    cases.push_back({"GamePlay", 1, 1});
    cases.push_back({"GamePlay", 31, 2});
    ASSERT_GE(cases.size(), 4u) << "the splash, the menu and the race at least";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene + " level " + std::to_string(c.level));
        Fresh();
        MainmenuHandler::levelSelected = c.level;
        MainmenuHandler::Mode = c.mode;
        if (c.scene == "GamePlay") MainmenuHandler::Publish(c.mode);
        tw::LogCapture log;
        ASSERT_TRUE(tw::SceneManager::LoadSceneNow(c.scene));
        tw::HeadlessRunner runner;
        runner.StepFrames(60);
        // The game writes a few diagnostics at error level by design (the menu mode's number, the
        // notification markers, the result row copies); anything else is a fault.
        const std::vector<std::string> diagnostics{std::to_string(c.mode), "SendNotification", "FirstNoti",
                                                   "CLONE"};
        for (const tw::LogLine& line : log.Lines()) {
            if (line.level != tw::LogLevel::Error) continue;
            EXPECT_NE(std::find(diagnostics.begin(), diagnostics.end(), line.text), diagnostics.end())
                << line.text;
        }
    }
}

}  // namespace
