/*
 * Builds the race report before the race is decided, once inside the process and once through the
 * program's command line, and expects the result "unfinished" both times.
 */
#include <cstdlib>
#include <fstream>

#include "tests/race/RaceTestSupport.h"

namespace {

class UnfinishedReport : public ::testing::Test {
  protected:
    void SetUp() override { ResetRaceProcess(); }
    void TearDown() override { tw::Engine::Reset(); }
};

// Stopped before the end, the race is neither won nor lost; once decided, the report says which.
TEST_F(UnfinishedReport, ARaceStoppedBeforeItsEndIsReportedUnfinished) {
    RaceOptions::autoplay = true;
    GameManager& gm = LoadRace(1);
    tw::HeadlessRunner runner;
    // Far enough for the race to be under way, yet too early for a result.
    runner.StepSeconds(20.0);
    EXPECT_EQ(RaceReport::Build()["result"], "unfinished");
    gm.LevelFailed();
    EXPECT_EQ(RaceReport::Build()["result"], "lose");
}

TEST_F(UnfinishedReport, TheCommandLineReportOfARunCutShortSaysUnfinished) {
    const std::string dir = ::testing::TempDir() + "unfinished-report";
    const std::string report = dir + "/report.json";
    const std::string command = std::string(TW_BINARY) +
                                " --headless --fast --autoplay --level 1 --seconds 15" + " --data-dir " +
                                dir + " --report " + report + " >/dev/null 2>&1";
    // The directory must exist first, since the report is written into it.
    ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    // A run cut short must still exit with 0. Its output is discarded, so the written file is what
    // shows the result.
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(report);
    ASSERT_TRUE(in.good());
    const nlohmann::json json = nlohmann::json::parse(in);
    EXPECT_EQ(json["result"], "unfinished");
}

}  // namespace
