// The level list: its items, their three looks, choosing, the random level and the first scroll.
#include <filesystem>
#include <fstream>
#include <set>

#include "FrontEndFixture.h"
#include "frontend/AdjustRectView.h"
#include "frontend/LevelUnlockChecker.h"
#include "race/ContentLoader.h"
#include "scenes/MainMenuScene.h"
#include "scenes/RaceContent.h"

namespace {
// Finds an item by its object name in the current menu's list, passing over empty handles. It
// throws when there is none, so callers can use the reference without a null check. The reference
// belongs to the menu now open: fetch it again after another OpenMenu.
LevelUnlockChecker& Item(int level) {
    for (auto& h : MainmenuHandler::instance->levelItems())
        if (h && h->name == "Level" + std::to_string(level)) return *h->GetComponent<LevelUnlockChecker>();
    throw std::runtime_error("no item for level " + std::to_string(level));
}

// Which of the three looks an item shows.
std::string Look(int level) {
    LevelUnlockChecker& item = Item(level);
    const bool lock = item.lockImg->activeSelf(), open = item.unlockImg->activeSelf(),
               next = item.highlightEffect->activeSelf();
    const bool pressable = item.GetComponent<tw::Button>()->interactable;
    // Each look needs its one picture shown, the other two hidden and the matching button state.
    // Any other mix gives "mixed", which equals no expected look and so fails the comparison.
    if (lock && !open && !next && !pressable) return "locked";
    if (next && !lock && !open && pressable) return "next";
    if (open && !lock && !next && pressable) return "open";
    return "mixed";
}

// Through the screens as a player taps them.
void GoToLevelList() {
    // The pressable buttons are gathered afresh for each name, because each tap brings up the
    // screen that holds the next button. A button that can't be pressed is passed over silently,
    // so a test that depends on arriving has to check that itself.
    for (const char* name : {"PlayButton", "GarageNextButton", "RaceModeButton"})
        for (tw::Button* b : MenuFocus::Pressable(*tw::SceneManager::ActiveScene()))
            if (b->gameObject().name == name) {
                b->Click();
                // The click may change which buttons can be pressed, so the list gathered before
                // it is not walked further.
                break;
            }
}
}  // namespace

TEST_F(FrontEnd, ListShowsEveryLevelButTheLastThreeNamedByNumber) {
    OpenMenu();
    const auto& items = Menu().levelItems();
    ASSERT_EQ(items.size(), 29u);  // 32 in the table, the three arenas not listed
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(items[static_cast<size_t>(i)]->name, "Level" + std::to_string(i + 1));
}

TEST_F(FrontEnd, ShortTableListsItsFirstEntryAlone) {
    auto content = RaceContent::Load(TW_SOURCE_DIR "/content");
    content->gameData = std::make_shared<GameDataScriptable>();
    // Four entries less the three at the end that are not listed leave one item.
    content->gameData->levelSelectionData.resize(4);
    for (int i = 0; i < 4; ++i)
        content->gameData->levelSelectionData[static_cast<size_t>(i)].levelNumber = i + 1;
    // Has to come before OpenMenu, which then builds the menu from this content instead of the
    // shipped table.
    tw::SceneManager::Register("Mainmenu", [content](tw::Scene& s) { BuildMainMenuScene(s, content, {}); });
    OpenMenu();
    ASSERT_EQ(Menu().levelItems().size(), 1u);
    EXPECT_EQ(Menu().levelItems()[0]->name, "Level1");
}

TEST_F(FrontEnd, LooksFollowTheProgress) {
    const struct {
        int completed;
        // With n levels won, 1 to n are open, n + 1 is next and the rest are locked. With all 29
        // won no listed level is left to be next.
        std::vector<std::pair<int, const char*>> looks;
    } cases[] = {
        {0, {{1, "next"}, {2, "locked"}, {29, "locked"}}},
        {4, {{1, "open"}, {4, "open"}, {5, "next"}, {6, "locked"}}},
        {29, {{1, "open"}, {29, "open"}}},
    };
    for (const auto& c : cases) {
        PlayerData::SetLevelsCompleted(c.completed);
        // The menu is loaded again for each case, after the progress is stored, so the items are
        // set up from the new count.
        OpenMenu();
        for (const auto& [level, look] : c.looks)
            EXPECT_EQ(Look(level), look) << c.completed << " won, level " << level;
    }
}

TEST_F(FrontEnd, ItemShowsItsNumberInDigitsItsLapsAndItsCountry) {
    OpenMenu();
    LevelUnlockChecker& item = Item(12);
    EXPECT_EQ(item.textNum1->sprite, "Digit1");
    EXPECT_EQ(item.textNum2->sprite, "Digit2");
    // Records count from 0 and levels from 1, so level 12 is record 11.
    const LevelSelectionData& record = Menu().gameData->levelSelectionData[11];
    EXPECT_EQ(item.totalLapText->text,
              std::to_string(record.totalLaps) + "/" + std::to_string(record.totalLaps));
    EXPECT_EQ(item.countryName->text, CountryName(record.country));
    EXPECT_EQ(item.shortDescription->text, record.shortDescription);
}

TEST_F(FrontEnd, LockedItemStartsNothingAndAnOpenOneLaunchesItsLevel) {
    OpenMenu();
    GoToLevelList();
    // Calls the item directly, past its disabled button, so the item itself has to refuse. Nothing
    // is won here, which leaves level 1 as the one that may start.
    Item(5).LevelSelected();
    EXPECT_FALSE(Menu().launching());
    EXPECT_FALSE(Shown("LoadingScreen"));
    Item(1).LevelSelected();
    EXPECT_TRUE(Menu().launching());
    EXPECT_EQ(MainmenuHandler::levelSelected, 1);
    EXPECT_EQ(Menu().modeNumber, 1);
}

TEST_F(FrontEnd, ListLaunchClearsALeftOverRandomMark) {
    tw::PlayerPrefs::SetInt(PrefKeys::RandomLevel, 5);  // a random race abandoned earlier
    OpenMenu();
    GoToLevelList();
    Item(1).LevelSelected();
    EXPECT_EQ(tw::PlayerPrefs::GetInt(PrefKeys::RandomLevel), 0);
}

TEST_F(FrontEnd, RandomLevelIsDrawnAmongTheListedLevelsAndMarkedSo) {
    std::set<int> drawn;
    for (int run = 0; run < 60; ++run) {
        // Seeds 0 to 59 make the draws the same on every run of the test. The menu is opened anew
        // each time because one that is already launching ignores further launches.
        tw::Random::InitState(static_cast<uint64_t>(run));
        OpenMenu();
        GoToLevelList();
        ASSERT_TRUE(Tap("RandomLevelButton"));
        ASSERT_TRUE(Menu().launching());
        drawn.insert(MainmenuHandler::levelSelected);
        EXPECT_EQ(tw::PlayerPrefs::GetInt(PrefKeys::RandomLevel), 5);
    }
    // A std::set is sorted, so its first and last elements are the lowest and highest level drawn.
    EXPECT_GE(*drawn.begin(), 1);
    EXPECT_LE(*drawn.rbegin(), 29);
    // With no progress only level 1 can be played from the list, so this many different levels
    // must include locked ones.
    EXPECT_GT(drawn.size(), 15u);  // locked levels too, whatever the progress
}

TEST_F(FrontEnd, FirstScrollPutsTheNextLevelInPlace) {
    const struct {
        int completed;
        float x;
    } cases[] = {{0, 676}, {1, 0}, {3, -1352}, {5, -2704}};
    // One item takes 676 units: the position is 676 - 676 * completed, for example 676 - 2028 =
    // -1352 after three wins.
    for (const auto& c : cases) EXPECT_EQ(AdjustRectView::PositionFor(c.completed), c.x) << c.completed;

    PlayerData::SetLevelsCompleted(3);
    OpenMenu();
    GoToLevelList();
    ASSERT_TRUE(Shown("LevelSelectionScreen"));
    EXPECT_EQ(Object("LevelListContent")->GetComponent<tw::Widget>()->anchoredPosition.x, -1352.0f);
    // The next level sits in the middle of the screen.
    const tw::Rect screen = Object("LevelList")->GetComponent<tw::Widget>()->ScreenRect();
    EXPECT_NEAR(Item(4).GetComponent<tw::Widget>()->ScreenRect().center().x, screen.center().x, 1.0f);
}

TEST_F(FrontEnd, DraggingTheListScrollsItWithoutChoosingTheItemUnderTheFinger) {
    PlayerData::SetLevelsCompleted(3);
    OpenMenu();
    GoToLevelList();
    tw::Widget* content = Object("LevelListContent")->GetComponent<tw::Widget>();
    runner.StepFrame();
    const float before = content->anchoredPosition.x;
    // Level 4 is the next level after three wins, so its button is live and a plain tap here would
    // launch it.
    const glm::vec2 at = Item(4).GetComponent<tw::Widget>()->ScreenRect().center();
    tw::Input::FeedTouch(0, tw::TouchPhase::Began, at);
    runner.StepFrame();
    for (int i = 1; i <= 10; ++i) {
        // Each position is measured from the starting point, not from the last one: 12 to the
        // left, then 24, up to 120. The release comes at that same last point.
        tw::Input::FeedTouch(0, tw::TouchPhase::Moved, at + glm::vec2(-12.0f * i, 0));
        runner.StepFrame();
    }
    tw::Input::FeedTouch(0, tw::TouchPhase::Ended, at + glm::vec2(-120.0f, 0));
    runner.StepFrame();
    EXPECT_LT(content->anchoredPosition.x, before - 50.0f);
    EXPECT_FALSE(Menu().launching());
}

TEST(LevelTable, LevelNumbersBeyondTwoDigitsAreRefused) {
    namespace fs = std::filesystem;
    // mkdtemp writes the generated name over the X characters, so it needs the string's own
    // writable buffer; afterwards dir holds the real path.
    std::string dir = (fs::temp_directory_path() / "tw-levels-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    fs::copy(TW_SOURCE_DIR "/content", dir, fs::copy_options::recursive);
    nlohmann::json doc;
    std::ifstream(dir + "/levels.json") >> doc;
    auto& levels = doc["levelSelectionData"];
    // Copied out before the table is emptied below, since levels refers into doc and the entries
    // would be lost.
    const nlohmann::json arenas = {levels[levels.size() - 3], levels[levels.size() - 2],
                                   levels[levels.size() - 1]};
    const nlohmann::json racing = levels[0];
    levels = nlohmann::json::array();
    // Builds racing levels 1 to 100 with the three arenas after them as 101 to 103. The first
    // number out of range is then 100, at index 99, which is the field the error has to name.
    for (int i = 1; i <= 100; ++i) {
        nlohmann::json level = racing;
        level["levelNumber"] = i;
        levels.push_back(level);
    }
    for (int i = 0; i < 3; ++i) {
        nlohmann::json arena = arenas[static_cast<size_t>(i)];
        arena["levelNumber"] = 101 + i;
        levels.push_back(arena);
    }
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the loader reads it.
    std::ofstream(dir + "/levels.json", std::ios::trunc) << doc.dump();
    try {
        ContentLoader::LoadLevels(dir);
        // Reached only if nothing was thrown. It records the failure and carries on, so the
        // directory is still removed.
        ADD_FAILURE() << "a table numbering level 100 was accepted";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.field, "levelSelectionData[99].levelNumber");
        EXPECT_NE(std::string(e.what()).find("1 to 99"), std::string::npos) << e.what();
    }
    fs::remove_all(dir);
}
