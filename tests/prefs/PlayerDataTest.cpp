/*
 * Runs the static PlayerData accessors against a real store in a temporary directory. The store is
 * process-wide state that the accessors reach without being handed it, so the fixture opens it
 * before a test and closes it before deleting the directory. Several tests write through one of
 * PlayerData and PlayerPrefs and read through the other, which ties each accessor they use to a
 * key name and a stored type.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "race/PlayerData.h"

using tw::PlayerPrefs;

namespace {

class PlayerDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the pattern must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tw-playerdata-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_TRUE(PlayerPrefs::Open(dir_));
    }
    void TearDown() override {
        PlayerPrefs::Close();
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(PlayerDataTest, FreshStoreReadsTheDefaults) {
    EXPECT_EQ(PlayerData::TotalScore(), 0);
    EXPECT_EQ(PlayerData::LevelsCompleted(), 0);
    EXPECT_EQ(PlayerData::SoundCheck(), 1);
    EXPECT_EQ(PlayerData::KartSelected(), 0);
    EXPECT_EQ(PlayerData::KartUnlocked(), "0,");
    EXPECT_TRUE(PlayerData::IsKartOwned(0));
    EXPECT_FALSE(PlayerData::IsKartOwned(1));

    // Readers of the other keys name these defaults themselves; a fresh store must hold nothing
    // that would override them.
    struct IntKey {
        const char* key;
        int absent;
    };
    const IntKey ints[] = {
        {PrefKeys::KartsUnlocked, 0},
        {PrefKeys::BestTime, 0},
        {PrefKeys::RandomLevel, 0},
        {PrefKeys::MultiplayerGamesPlayed, 0},
        {PrefKeys::MultiplayerGamesWon, 0},
        {PrefKeys::EnemiesEliminated, 0},
        {PrefKeys::SelectedAvatar, 0},
        {PrefKeys::Flags, 0},
        {PrefKeys::SoundOn, 1},
        {PrefKeys::Removeads, 0},
        {PrefKeys::AdCountForRemoveAd, 0},
        {PrefKeys::Valuee, 0},
        {PrefKeys::Valuee1, 0},
    };
    // A missing key returns the default passed in, so this fails just when something is stored
    // with another value. A stored value equal to the default would slip through here; the empty
    // listing checked below catches that.
    for (const IntKey& k : ints) EXPECT_EQ(PlayerPrefs::GetInt(k.key, k.absent), k.absent) << k.key;
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::Username), "");
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::FirstLaunchDate), "");
    EXPECT_TRUE(PlayerPrefs::DescribeAll().empty()) << "reading must not write defaults";
}

TEST_F(PlayerDataTest, PropertiesWriteTheirOwnKeysAndSurviveReopen) {
    PlayerData::SetTotalScore(1500);
    PlayerData::SetLevelsCompleted(7);
    PlayerData::SetSoundCheck(0);
    PlayerData::SetKartSelected(3);
    PlayerData::SetKartUnlocked("0,3,");
    // Closing and reopening makes the checks below read what reached the file, not values still
    // held in memory.
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    const std::vector<std::string> want = {
        "KartSelected int 3", "KartUnlocked string 0,3,", "LevelsCompleted int 7",
        "SoundCheck int 0",   "TotalScore int 1500",
    };
    EXPECT_EQ(PlayerPrefs::DescribeAll(), want);
    EXPECT_EQ(PlayerData::TotalScore(), 1500);
    EXPECT_EQ(PlayerData::SoundCheck(), 0);
}

TEST_F(PlayerDataTest, OwnershipComparesWholePieces) {
    struct Case {
        const char* stored;
        std::vector<int> owned;
        std::vector<int> notOwned;
    };
    // Plain substring search would go wrong here: "1" occurs inside "0,10,", and "12,3," without
    // its comma reads as "123". A kart is owned when its whole number stands between separators.
    const Case cases[] = {
        {"0,10,", {0, 10}, {1, 11, 100}},    {"0,", {0}, {1, 10}},  {"", {}, {0, 1}},
        {"12,3,", {12, 3}, {1, 2, 23, 123}}, {"0,5", {0, 5}, {55}},  // a list missing its last "," still
                                                                     // reads sensibly
    };
    for (const Case& c : cases) {
        PlayerData::SetKartUnlocked(c.stored);
        for (int i : c.owned) EXPECT_TRUE(PlayerData::IsKartOwned(i)) << c.stored << " kart " << i;
        for (int i : c.notOwned) EXPECT_FALSE(PlayerData::IsKartOwned(i)) << c.stored << " kart " << i;
    }
}

TEST_F(PlayerDataTest, AddingKartsAppendsAndLeavesTheCounterAlone) {
    PlayerPrefs::SetInt(PrefKeys::KartsUnlocked, 4);
    PlayerData::AddOwnedKart(10);
    PlayerData::AddOwnedKart(2);
    // The first call starts from the default "0,", so kart 0 stays owned. New karts go at the end
    // in the order they were added, unsorted.
    EXPECT_EQ(PlayerData::KartUnlocked(), "0,10,2,");
    EXPECT_TRUE(PlayerData::IsKartOwned(10));
    EXPECT_FALSE(PlayerData::IsKartOwned(1));
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::KartsUnlocked), 4);

    PlayerPrefs::SetInt(PrefKeys::KartsUnlocked, 5);
    EXPECT_EQ(PlayerData::KartUnlocked(), "0,10,2,");
}

TEST_F(PlayerDataTest, CoinChangesAddToTheStoredValue) {
    PlayerData::AddCoins(250);
    PlayerData::AddCoins(-100);
    EXPECT_EQ(PlayerData::TotalScore(), 150);
    PlayerData::SetTotalScore(INT_MAX - 5);
    // Five below the limit plus 100 does not fit an int. The sum must stop at INT_MAX, since
    // wrapping would turn a large balance into a negative one.
    PlayerData::AddCoins(100);
    EXPECT_EQ(PlayerData::TotalScore(), INT_MAX);
    PlayerData::SetTotalScore(INT_MIN + 5);
    PlayerData::AddCoins(-100);
    EXPECT_EQ(PlayerData::TotalScore(), INT_MIN);
}

TEST_F(PlayerDataTest, SafeIndexKeepsIndicesInsideTheirList) {
    struct Case {
        int stored;
        int count;
        int want;
        bool logged;
    };
    // An index is valid from 0 to count - 1, so 3 of 3 is already outside. With a count of 0 or
    // less even index 0 is reported, and the 0 returned then names no element.
    const Case cases[] = {
        {0, 3, 0, false},      {2, 3, 2, false}, {3, 3, 0, true},  {-1, 3, 0, true},
        {INT_MIN, 3, 0, true}, {0, 0, 0, true},  {5, -2, 0, true},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps an earlier case's message from satisfying this one.
        tw::LogCapture log;
        EXPECT_EQ(PlayerData::SafeIndex(c.stored, c.count, PrefKeys::Flags), c.want)
            << c.stored << "/" << c.count;
        EXPECT_EQ(log.ContainsError("Flags"), c.logged) << c.stored << "/" << c.count;
        if (c.logged) {
            EXPECT_TRUE(log.ContainsError(std::to_string(c.stored)));
            EXPECT_TRUE(log.ContainsError(std::to_string(c.count)));
        }
    }
}

}  // namespace
