/*
 * Runs a whole race on the real content with autoplay on, then checks that the result panel, the
 * saved progress and the report agree on a win.
 */
#include "tests/race/RaceTestSupport.h"

#include "engine/Time.h"
#include "race/PlayerData.h"

namespace {

class FullRace : public ::testing::Test {
  protected:
    void SetUp() override { ResetRaceProcess(); }
    void TearDown() override { tw::Engine::Reset(); }
};

TEST_F(FullRace, LevelOneWithTheComputerDrivingFinishesOnTheResultPanel) {
    tw::LogCapture log;
    RaceOptions::autoplay = true;
    GameManager& gm = LoadRace(1);
    tw::HeadlessRunner runner;
    // 60 x 60 x 6 = 21600 frames is the limit, so a race that never ends fails the test instead of
    // hanging it.
    const bool over = runner.StepUntil([] { return RaceReport::RaceOver(); }, 60L * 60 * 6);
    ASSERT_TRUE(over) << "race time " << tw::Time::timeSinceLevelLoad;

    EXPECT_TRUE(gm.winPannel->activeSelf());
    EXPECT_FALSE(gm.failePanel->activeSelf());
    EXPECT_EQ(PlayerData::LevelsCompleted(), 1);
    EXPECT_EQ(PlayerData::TotalScore(), gm.scoreAwarded);
    const nlohmann::json report = RaceReport::Build();
    EXPECT_EQ(report["result"], "win");
    EXPECT_EQ(report["level"], 1);
    EXPECT_EQ(report["country"], "INDIA");
    EXPECT_EQ(report["karts"].size(), 6u);
}

}  // namespace
