// The profile as the player sees it: the typed name as it is stored and shown, the avatar and
// flag choosers and the stored indices they read, the statistics and the leaderboard.
#include <algorithm>
#include <set>

#include "frontend/LeaderBoard.h"
#include "frontend/PlayerName.h"
#include "frontend/ProfileHandler.h"
#include "frontend/UserStats.h"
#include "scenes/ProfileScreen.h"
#include "tests/garage/GarageFixture.h"

namespace {

using garage_test::SceneTest;
using tw::PlayerPrefs;

// Controls are dropped, not turned into spaces, so "As\nha\t" gives "Asha", while a space between
// words stays. In the escape case "[31mRed" survives because the escape byte alone is a control
// character.
TEST(PlayerNameTest, TypedTextIsCleanedToOneShortLineOfValidText) {
    const std::string e_acute = "\xC3\xA9";  // é
    // U+FFFD in UTF-8. One stands for each malformed sequence, not for each bad byte: the
    // three-byte surrogate half leaves a single one.
    const std::string replacement = "\xEF\xBF\xBD";
    // Some literals below are split so that a hex escape ends where it should: in one piece,
    // "\x7fb" would take the b as a further hex digit.
    struct Case {
        const char* name;
        std::string typed;
        std::string stored;
    } cases[] = {
        {"plain", "Asha", "Asha"},
        {"surrounding spaces", "   Asha  ", "Asha"},
        {"newline and tab inside", "As\nha\t", "Asha"},
        {"carriage return and escape", "\r\x1b[31mRed", "[31mRed"},
        {"DEL and C1 controls",
         "A\x7f"
         "b\xC2\x85"
         "c",
         "Abc"},
        {"line separator", "Top\xE2\x80\xA8Gun", "TopGun"},
        {"only spaces and controls", " \n\t ", ""},
        {"capped at 16 characters", std::string(200, 'x') + "\n", std::string(16, 'x')},
        {"cap counts characters, not bytes", std::string(20, 'a').replace(0, 1, e_acute),
         e_acute + std::string(15, 'a')},
        {"cap leaves no trailing space", "abcdefghijklmno pqrs", "abcdefghijklmno"},
        {"stray continuation byte",
         "Ash\x80"
         "a",
         "Ash" + replacement + "a"},
        {"truncated sequence at the end", "Asha\xE2\x82", "Asha" + replacement},
        {"overlong slash",
         "a\xC0\xAF"
         "b",
         "a" + replacement + "b"},
        {"surrogate half", "x\xED\xA0\x80y", "x" + replacement + "y"},
        {"emoji kept whole", "Go \xF0\x9F\x8F\x81", "Go \xF0\x9F\x8F\x81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stored = PlayerName::Clean(c.typed);
        EXPECT_EQ(stored, c.stored);
        EXPECT_LE(PlayerName::Length(stored), PlayerName::kMaxCharacters);
        // A stored name is cleaned again when it is read back, so a second pass must change
        // nothing. The cap makes this delicate: the first sixteen characters of "abcdefghijklmno
        // pqrs" end in a space, which has to go in the same pass or the next one would shorten the
        // name.
        EXPECT_EQ(PlayerName::Clean(stored), stored) << "cleaning is stable";
    }
}

class ProfileTest : public SceneTest {
  protected:
    // Loads the screen afresh and steps one frame before the caller looks at it. A second call
    // within a test plays the next menu start with the stored preferences kept; from then on use
    // the reference it returned, as `profile` has been replaced.
    ProfileHandler& Open() {
        Load([&](tw::Scene& s, tw::GameObject& panel, tw::GameObject& host) {
            profile = ProfileScreenBuilder::BuildProfile(s, panel, host);
        });
        runner.StepFrame();
        return *profile;
    }
    // Colour of the "Frame" image in child i of a chooser. The children stand in index order, so i
    // is the number the selection methods take and store; it must name an existing child.
    glm::vec4 Frame(const tw::Handle<tw::GameObject>& chooser, int i) const {
        return chooser->children()[static_cast<size_t>(i)]
            ->FindChild("Frame")
            ->GetComponent<tw::Image>()
            ->color;
    }
    ProfileHandler* profile = nullptr;
};

TEST_F(ProfileTest, ALongNameWithANewlineIsStoredCleanedAndCappedAndShown) {
    ProfileHandler& p = Open();
    EXPECT_EQ(p.userName->text, "Player") << "no name chosen: the label keeps its own text";
    p.user->SetText(std::string(100, 'N') + "\n" + std::string(99, 'M'));
    p.UsernameUpdae();
    EXPECT_EQ(PlayerPrefs::GetString("Username", ""), std::string(16, 'N'));
    EXPECT_EQ(p.userName->text, std::string(16, 'N'));

    // A store edited by hand is shown cleaned too, from the next menu start on.
    PlayerPrefs::SetString("Username", "  Zed\n\n\x01  ");
    ProfileHandler& again = Open();
    EXPECT_EQ(again.userName->text, "Zed");
    EXPECT_EQ(again.user->text(), "Zed");

    // Clearing the name brings the label's own text back.
    again.user->SetText("   ");
    // Spaces alone clean to an empty name. The label has been showing "Zed" since this start, so
    // its own text has to be remembered apart from what is on display.
    again.UsernameUpdae();
    // A missing key would give back "?", so this also shows that the key is still stored.
    EXPECT_EQ(PlayerPrefs::GetString("Username", "?"), "");
    EXPECT_EQ(again.userName->text, "Player");
}

TEST_F(ProfileTest, ChoosingMovesTheGreenFrameShowsThePictureAndStoresTheIndex) {
    ProfileHandler& p = Open();
    p.AvatarSelection(0);
    // A second choice is needed to see the first frame turn white again.
    p.AvatarSelection(2);
    EXPECT_EQ(Frame(p.AvatarSelectionBG, 0), glm::vec4(1.0f));
    EXPECT_EQ(Frame(p.AvatarSelectionBG, 2), glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(p.AvatarImage->sprite, p.AvatarSprites[2]);
    EXPECT_EQ(PlayerPrefs::GetInt("SelectedAvatar", -1), 2);

    p.setFlag(5);
    EXPECT_EQ(Frame(p.FlagSelectionBG, 5), glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(p.FlagImage->sprite, "Flag_US");
    EXPECT_EQ(PlayerPrefs::GetInt("Flags", -1), 5);

    // An index that names no entry (a stray binding) changes nothing.
    tw::LogCapture log;
    // A refused index leaves the stored value and the picture as setFlag(5) left them, and its
    // number appears in the error so that the stray binding can be traced.
    p.setFlag(99);
    EXPECT_EQ(PlayerPrefs::GetInt("Flags", -1), 5);
    EXPECT_EQ(p.FlagImage->sprite, "Flag_US");
    EXPECT_TRUE(log.ContainsError("99"));
}

TEST_F(ProfileTest, AnOutOfRangeStoredAvatarOrFlagFallsBackWithOneErrorLine) {
    struct Case {
        const char* key;
        int stored;
    } cases[] = {{"SelectedAvatar", 8}, {"SelectedAvatar", -1}, {"Flags", 14}, {"Flags", 2147483647}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        // Every case starts from an empty store. Otherwise the SelectedAvatar of -1 from the
        // second case would still be there in the third and log an error of its own.
        ResetGameProcess();
        tw::Log::SetEchoToStderr(false);
        PlayerPrefs::SetInt(c.key, c.stored);
        // Capture starts before Open because the index is read, and the error logged, while the
        // screen opens.
        tw::LogCapture log;
        ProfileHandler& p = Open();
        int errors = 0;
        for (const tw::LogLine& line : log.Lines()) errors += line.level == tw::LogLevel::Error;
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(log.Count(c.key), 1);
        // One key holds the bad index and the other is not stored at all; either way the first
        // entry is shown.
        EXPECT_EQ(p.AvatarImage->sprite, p.AvatarSprites[0]);
        EXPECT_EQ(p.FlagImage->sprite, p.FlagsSPrites[0]);
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, 0), c.stored)
            << "the stored value is left for the player to replace";
    }
}

class StatsTest : public SceneTest {
  protected:
    // The numbers of karts and levels are the ceilings for the unlocked figures. Counters must be
    // stored before the call, because the panel has read them by the time it returns.
    UserStats& Show(int karts = 8, int levels = 29) {
        Load([&](tw::Scene& s, tw::GameObject& panel, tw::GameObject&) {
            stats = ProfileScreenBuilder::BuildStats(s, panel, karts, levels);
        });
        runner.StepFrame();
        return *stats;
    }
    UserStats* stats = nullptr;
};

// The figures are derived, not copied. In the second case 2 unlocked karts show as 3 and 3
// completed levels as 4, since one of each is open from the start. Completed levels also count as
// games played and won, which makes 3 + 1 = 4 for both.
TEST_F(StatsTest, TheFiguresComeFromTheStoredCountersAndNeverExceedWhatExists) {
    struct Case {
        const char* name;
        // Counters left out of a case are not stored and count as zero, as do negative ones. Sums
        // stop at the int maximum: 2147483647 levels plus 2147483647 battles still show
        // 2147483647.
        std::vector<std::pair<const char*, int>> ints;
        const char* username;
        // Times are minutes and seconds: 95 gives 01:35, and 3725, which is 1 h 2 min 5 s, gives
        // 02:05.
        std::vector<std::string> shown;  // name, karts, levels, played, won, enemies, best time
    } cases[] = {
        {"fresh installation", {}, nullptr, {"UserProfile", "1", "1", "0", "0", "0", "00:00"}},
        {"three levels and one battle won",
         {{"LevelsCompleted", 3},
          {"MultiplayerGamesPlayed", 1},
          {"MultiplayerGamesWon", 1},
          {"EnemiesEliminated", 2},
          {"KartsUnlocked", 2},
          {"BestTime", 95}},
         "Asha",
         {"Asha", "3", "4", "4", "4", "2", "01:35"}},
        {"the hour of a best time is dropped",
         {{"BestTime", 3725}},
         nullptr,
         {"UserProfile", "1", "1", "0", "0", "0", "02:05"}},
        {"counters beyond what exists",
         {{"KartsUnlocked", 40}, {"LevelsCompleted", 2147483647}, {"MultiplayerGamesPlayed", 2147483647}},
         "  Zed\n",
         {"Zed", "8", "29", "2147483647", "2147483647", "0", "00:00"}},
        {"negative counters",
         {{"KartsUnlocked", -5}, {"LevelsCompleted", -3}, {"EnemiesEliminated", -1}, {"BestTime", -9}},
         nullptr,
         {"UserProfile", "1", "1", "0", "0", "0", "00:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGameProcess();
        tw::Log::SetEchoToStderr(false);
        for (const auto& [key, value] : c.ints) PlayerPrefs::SetInt(key, value);
        if (c.username) PlayerPrefs::SetString("Username", c.username);
        UserStats& s = Show();
        const std::vector<std::string> shown = {
            s.username->text, s.kartsUnlocked->text,     s.levelsUnlocked->text, s.gamesPlayed->text,
            s.gamesWon->text, s.EnemiesEliminated->text, s.bestLapTime->text};
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(StatsTest, TheFiguresAreReadAgainEachTimeThePanelIsShown) {
    UserStats& s = Show();
    EXPECT_EQ(s.gamesWon->text, "0");
    PlayerPrefs::SetInt("MultiplayerGamesWon", 3);
    PlayerPrefs::SetInt("SelectedAvatar", 4);
    // Switching the panel off and on is what makes it read the store again; the values changed
    // above do not reach it by themselves.
    s.gameObject().SetActive(false);
    s.gameObject().SetActive(true);
    EXPECT_EQ(s.gamesWon->text, "3");
    EXPECT_EQ(s.avatarImage->sprite, s.avatarSprites[4]);
}

class LeaderBoardTest : public SceneTest {
  protected:
    LeaderBoard& Show() {
        Load([&](tw::Scene& s, tw::GameObject& panel, tw::GameObject&) {
            board = ProfileScreenBuilder::BuildLeaderBoard(s, panel);
        });
        runner.StepFrame();
        return *board;
    }
    void ShowAgain() {
        board->gameObject().SetActive(false);
        board->gameObject().SetActive(true);
    }
    // Names as the rows show them, top slot first.
    std::vector<std::string> Names() const {
        // Read from the widgets and not from entries(), so this is what is on display. The pairs
        // sort by y first, and the smallest y is the top slot.
        std::vector<std::pair<float, std::string>> rows;
        for (const auto& row : {board->P1, board->p2, board->p3, board->p4})
            rows.push_back({row->GetComponent<tw::Widget>()->anchoredPosition.y,
                            row->FindChild("Name")->GetComponent<tw::Text>()->text});
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> names;
        for (auto& r : rows) names.push_back(r.second);
        return names;
    }
    LeaderBoard* board = nullptr;
};

TEST_F(LeaderBoardTest, ThePlayerIsPlacedByCoinsAndTiesKeepThePlayerAhead) {
    // The rivals' coins lie from 800 to 1200, so 1201 and 1500 must come top, 799 and 0 must come
    // last, and 1000 can land anywhere.
    struct Case {
        int coins;
        int place;  // 0 top, 3 bottom, -1 depends on the draw
    } cases[] = {{1500, 0}, {1201, 0}, {0, 3}, {799, 3}, {1000, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        PlayerData::SetTotalScore(c.coins);
        LeaderBoard& b = Show();
        // The rivals' coins are drawn at random, so each score is tried on 200 boards, the first
        // being the one Show produced.
        for (int round = 0; round < 200; ++round) {
            if (round > 0) ShowAgain();
            const auto& rows = b.entries();
            ASSERT_EQ(rows.size(), 4u);
            const auto mine =
                std::find_if(rows.begin(), rows.end(), [](const PlayerEntry& e) { return e.name == "YOU"; });
            const int place = static_cast<int>(mine - rows.begin());
            if (c.place >= 0) {
                ASSERT_EQ(place, c.place);
            }
            for (int k = 0; k + 1 < 4; ++k) ASSERT_GE(rows[k].coins, rows[k + 1].coins);
            // Equal coins keep the order the board was built in, the player first.
            for (int k = place + 1; k < 4; ++k) ASSERT_LE(rows[k].coins, c.coins);
            // With 1000 coins against 1100, 1000 and 900 the player is at place 1: the row above
            // has strictly more, and the equal rival comes after.
            for (int k = 0; k < place; ++k) ASSERT_GT(rows[k].coins, c.coins);
            for (int k = 0; k < 4; ++k) {
                // Each row's object is moved to the slot of its rank, so the sorted entries and
                // the picture must agree slot by slot.
                ASSERT_EQ(rows[k].obj->GetComponent<tw::Widget>()->anchoredPosition, b.originalPositions[k]);
                ASSERT_EQ(rows[k].coinText->text, std::to_string(rows[k].coins));
                if (rows[k].name != "YOU") {
                    ASSERT_TRUE(rows[k].coins >= 800 && rows[k].coins <= 1200);
                }
            }
        }
    }
}

TEST_F(LeaderBoardTest, NoNameIsShownTwiceOnOneBoard) {
    struct Case {
        const char* name;
        const char* username;
        std::vector<std::string> pool;
    } cases[] = {
        {"the shipped pool", nullptr, {}},
        {"the player is called like a pool name", "Alex", {}},
        {"a pool with repeats and the player's name", "Quinn", {"Quinn", "Sage", "sage", "Sage", "QUINN"}},
        {"a pool too small to fill the board", nullptr, {"Rowan"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGameProcess();
        tw::Log::SetEchoToStderr(false);
        if (c.username) PlayerPrefs::SetString("Username", c.username);
        LeaderBoard& b = Show();
        // Show has already filled the board once, so a replaced pool takes effect from the
        // ShowAgain that opens each round.
        if (!c.pool.empty()) b.randomNames = c.pool;
        for (int round = 0; round < 100; ++round) {
            ShowAgain();
            // Names are compared in lower case, so "Sage" and "sage" count as the same. With the
            // pool of one, the board has to find further distinct names by itself.
            std::set<std::string> folded;
            for (std::string name : Names()) {
                ASSERT_FALSE(name.empty());
                // tolower needs a value that fits unsigned char; a plain char may be negative.
                std::transform(name.begin(), name.end(), name.begin(),
                               [](unsigned char ch) { return std::tolower(ch); });
                ASSERT_TRUE(folded.insert(name).second) << name << " twice";
            }
        }
    }
}

}  // namespace
