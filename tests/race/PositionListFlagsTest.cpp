// The flags in the race's position list: whether the race was entered from the main menu or
// started on its own, every flag the list can show is a real picture (not a plain box), the
// computer karts' flags are drawn from them, and the player's row shows the flag chosen in the
// profile.
#include <algorithm>
#include <set>
#include <string>

#include "app/GameScenes.h"
#include "frontend/ProfilePictures.h"
#include "race/PlayerData.h"
#include "tests/race/DrawnPictures.h"
#include "tests/race/RaceTestSupport.h"
#include "tracking/CarStats.h"
#include "tracking/RankItemGameplay.h"

namespace {

enum class Entry { FromTheMenu, OnItsOwn };

class PositionListFlags : public ::testing::TestWithParam<Entry> {
  protected:
    void SetUp() override { ResetRaceProcess(); }
    void TearDown() override { tw::Engine::Reset(); }
    tw::HeadlessRunner runner;
};

TEST_P(PositionListFlags, EveryFlagIsARealPictureAndThePlayersIsTheChosenOne) {
    constexpr int kChosen = 9;  // one of the made-up flags past the six countries
    tw::PlayerPrefs::SetInt(PrefKeys::Flags, kChosen);
    MainmenuHandler::levelSelected = 1;
    MainmenuHandler::Mode = 1;
    if (GetParam() == Entry::FromTheMenu) {
        RegisterGameScenes();
        tw::SceneManager::LoadSceneNow("MainMenu");
        runner.StepFrame();
        ASSERT_TRUE(MainmenuHandler::instance.HasValue());
        MainmenuHandler::instance->modeNumber = 1;
        tw::SceneManager::LoadSceneNow("GamePlay");
    } else {
        LoadRace(1);
    }
    GameManager& gm = *GameManager::Live();

    // The computer karts draw their flags from the first 14 of the menu's list.
    const std::vector<std::string>* flags = GameManager::MenuFlags();
    ASSERT_NE(flags, nullptr);
    ASSERT_GE(flags->size(), 14u);
    std::set<std::string> looks;
    for (size_t i = 0; i < 14; ++i) {
        EXPECT_TRUE(drawn::IsPicture((*flags)[i])) << "flag " << i << " \"" << (*flags)[i] << "\"";
        EXPECT_TRUE(looks.insert(drawn::Pixels((*flags)[i])).second) << "flag " << i << " looks like another";
    }

    runner.StepSeconds(8.0);
    ASSERT_EQ(gm.gameState, GameState::GamePlay);
    ASSERT_EQ(gm.totalVehicles, 6);
    ASSERT_GE(gm.rankItemGameplay.size(), 6u);
    for (int i = 0; i < gm.totalVehicles; ++i) {
        const RankItemGameplay* row = gm.rankItemGameplay[static_cast<size_t>(i)].get();
        ASSERT_NE(row, nullptr);
        const std::string& flag = row->Flag->sprite;
        EXPECT_TRUE(drawn::IsPicture(flag))
            << "row " << i << " (" << row->driverName->text << ") shows \"" << flag << "\"";
        if (row->driverName->text == CarStats::kPlayerName)
            EXPECT_EQ(flag, ProfilePictures::Flags()[kChosen]) << "the flag chosen in the profile";
        else
            EXPECT_NE(std::find(flags->begin(), flags->begin() + 14, flag), flags->begin() + 14) << flag;
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, PositionListFlags, ::testing::Values(Entry::FromTheMenu, Entry::OnItsOwn),
                         [](const auto& info) {
                             return std::string(info.param == Entry::FromTheMenu ? "FromTheMenu"
                                                                                 : "OnItsOwn");
                         });

}  // namespace
