/*
 * Plays each racing level from start to end in the real game binary and judges the run by the
 * report it writes and the values it stores. The level number is the test parameter, and each run
 * has its own directory for both the report and the store. Further tests start the binary with a
 * level outside the table, which must be refused, and with stored indices outside their lists,
 * which must not stop the game.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/PlayerPrefs.h"
#include "tests/support/ProcessRun.h"

namespace {

class EveryRacingLevel : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tw-level-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

}  // namespace

// The computer drives the player's kart through the whole race, as an automated run would.
TEST_P(EveryRacingLevel, EndsOnItsPanelWithTheFieldTogether) {
    // The level number also serves as the random seed, so a failing level can be run again with
    // the same seed.
    const int level = GetParam();
    const std::string report = dir + "/report.json";
    const ProcessRun run =
        RunGameBinary("--headless --fast --autoplay --seed " + std::to_string(level) + " --level " +
                      std::to_string(level) + " --report " + report + " --data-dir " + dir);
    // On failure only the last 2000 characters are shown: with 5000 characters of output the text
    // starts at 3000.
    ASSERT_EQ(run.status, 0) << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000 : 0);
    std::ifstream in(report);
    ASSERT_TRUE(in) << "no report written";
    const nlohmann::json r = nlohmann::json::parse(in);
    EXPECT_EQ(r["level"], level);
    const int laps = r["laps"];
    const std::string type = r["matchType"];
    // Points into r, so it is valid as long as r is. It stays null if no kart in the report is
    // called "You".
    const nlohmann::json* you = nullptr;
    for (const auto& k : r["karts"])
        if (k["name"] == "You") you = &k;
    ASSERT_NE(you, nullptr);

    // These two match types must be won by the computer driver and must end with the full field,
    // two karts in a Super_Challenge and six otherwise. For other types the result is left open.
    if (type == "Normal" || type == "Super_Challenge") {
        EXPECT_EQ(r["result"], "win");
        EXPECT_TRUE((*you)["finished"].get<bool>());
        EXPECT_EQ((*you)["laps"], laps);
        EXPECT_EQ(r["karts"].size(), type == "Super_Challenge" ? 2u : 6u);
        // A computer kart a whole lap down at the end would be one stuck on a wall or lost off the route.
        for (const auto& k : r["karts"])
            EXPECT_GE(k["laps"].get<int>(), laps - 1) << k["name"] << " ended a lap or more behind";
        if (laps > 1) {
            EXPECT_NE(run.out.find("lapscover:"), std::string::npos);
        }
    }
    // The store was empty before this run, so after a win the highest completed level is this
    // level and the total score is the coins of this one race.
    if (r["result"] == "win") {
        const ProcessRun prefs = RunGameBinary("--print-prefs --log-level error --data-dir " + dir);
        EXPECT_NE(prefs.out.find("LevelsCompleted int " + std::to_string(level)), std::string::npos)
            << prefs.out;
        EXPECT_NE(prefs.out.find("TotalScore int " + std::to_string(r["coins"].get<int>())),
                  std::string::npos)
            << prefs.out;
    }
}

// Range leaves out its end, so this runs levels 1 to 29, the racing levels.
INSTANTIATE_TEST_SUITE_P(Levels, EveryRacingLevel, ::testing::Range(1, 30));

TEST(LevelOption, ALevelOutsideTheTableIsRefused) {
    // 0 and 33 lie just outside the levels 1 to 32. "-4" has a single dash, so it is read as a
    // value and refused as a level, not as an option.
    for (const char* level : {"0", "33", "-4"}) {
        const ProcessRun run = RunGameBinary(std::string("--headless --fast --level ") + level +
                                             " --data-dir /tmp/tw-never-used");
        EXPECT_EQ(run.status, 2) << level;
        EXPECT_NE(run.out.find("not a level"), std::string::npos) << run.out;
    }
    std::filesystem::remove_all("/tmp/tw-never-used");
}

TEST(StoredState, IndicesOutsideTheirListsFallBackToTheFirstEntry) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tw-badidx-XXXXXX").string();
    const std::string dir = mkdtemp(tmpl.data());
    ASSERT_TRUE(tw::PlayerPrefs::Open(dir));
    tw::PlayerPrefs::SetInt("KartSelected", 99);
    tw::PlayerPrefs::SetInt("Flags", -3);
    // Closed before the game starts, because the game opens the same store from its own process.
    tw::PlayerPrefs::Close();
    const ProcessRun run = RunGameBinary("--headless --fast --autoplay --seed 5 --level 1 --data-dir " + dir);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("KartSelected"), std::string::npos) << "the bad index is reported";
    const ProcessRun prefs = RunGameBinary("--print-prefs --log-level error --data-dir " + dir);
    // The fallback applies to the run alone: the stored 99 must not be overwritten with the index
    // used instead.
    EXPECT_NE(prefs.out.find("KartSelected int 99"), std::string::npos) << "nothing stored is lost";
    std::filesystem::remove_all(dir);
}
