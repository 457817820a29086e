// The game run on a data directory it cannot write: it plays on what the store holds, and a
// headless run whose progress could not be stored ends with status 1 saying so.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "engine/PlayerPrefs.h"
#include "tests/prefs/SmallDisk.h"
#include "tests/support/ProcessRun.h"

namespace {

// Ends with the option that needs a directory, so callers append the path directly.
const char* const kRace = "--headless --fast --autoplay --seed 3 --level 1 --log-level error --data-dir ";

// A failed assertion here leaves only this helper, so callers test HasFatalFailure() before going
// on with a store that was never filled.
void StoreCoins(const std::string& dir) {
    ASSERT_TRUE(tw::PlayerPrefs::Open(dir));
    tw::PlayerPrefs::SetInt("TotalScore", 1000);
    tw::PlayerPrefs::SetInt("LevelsCompleted", 2);
    tw::PlayerPrefs::Close();
}

// Trailing newlines go first, or the last line would be empty: "a\nb\n" gives "b". Text with a
// single line is returned whole.
std::string LastLine(const std::string& out) {
    std::string text = out;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const auto cut = text.rfind('\n');
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

}  // namespace

TEST(StoreRun, ReadOnlyDataDirectoryIsReadAndPlayedOn) {
    SmallDiskMount disk;
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small filesystem here: " << disk.Error();
    const std::string dir = disk.Path() + "/data";
    // The values are stored while the disk can still be written. The remount after that leaves a
    // complete store that can be read but not changed.
    StoreCoins(dir);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(disk.RemountReadOnly());

    const ProcessRun prefs = RunGameBinary("--print-prefs --log-level error --data-dir " + dir);
    EXPECT_EQ(prefs.status, 0) << prefs.out;
    EXPECT_NE(prefs.out.find("TotalScore int 1000"), std::string::npos) << prefs.out;
    EXPECT_NE(prefs.out.find("LevelsCompleted int 2"), std::string::npos);

    const ProcessRun race = RunGameBinary(kRace + dir);
    // The race itself is played to its end. Status 1 reports that its result could not be kept.
    EXPECT_EQ(race.status, 1) << "the race's coins could not be stored";
    EXPECT_NE(race.out.find("cannot write to " + dir + "/prefs.db"), std::string::npos) << race.out;
    // The loss has to be the last thing printed, where it is not buried under earlier output, and
    // it has to name the value concerned.
    EXPECT_NE(LastLine(race.out).find("could not be written"), std::string::npos) << race.out;
    EXPECT_NE(LastLine(race.out).find("TotalScore"), std::string::npos) << race.out;
}

TEST(StoreRun, StoreLockedForTheWholeRaceEndsWithStatusOne) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tw-locked-XXXXXX").string();
    const std::string dir = mkdtemp(pattern.data());
    StoreCoins(dir);
    if (HasFatalFailure()) return;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/prefs.db").c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write. The
    // game can still read the store but cannot write to it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    const ProcessRun race = RunGameBinary(kRace + dir);
    // The lock is released after the game has ended, so no later attempt of the game to write
    // could have succeeded.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(race.status, 1) << race.out;
    EXPECT_NE(race.out.find("database is locked"), std::string::npos) << race.out;
    EXPECT_NE(LastLine(race.out).find("are lost: "), std::string::npos) << race.out;

    // With the lock gone the store is read again: the score from before the race must be there
    // unchanged.
    const ProcessRun prefs = RunGameBinary("--print-prefs --log-level error --data-dir " + dir);
    EXPECT_NE(prefs.out.find("TotalScore int 1000"), std::string::npos) << "what was stored stays";
    std::filesystem::remove_all(dir);
}
