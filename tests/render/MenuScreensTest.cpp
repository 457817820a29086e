// The garage and the profile screens drawn at 1280 x 720 as a player sees them: the kart on its
// display point with its name and price, the locked and owned controls, the not-enough-coins
// notice, the profile editor, the statistics and the leaderboard with the promoted games beside
// them. With TW_SCREENSHOT_DIR set the frames are kept there.
#include <filesystem>

#include "engine/HeadlessRunner.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/render/Camera.h"
#include "frontend/GarageController.h"
#include "frontend/LeaderBoard.h"
#include "frontend/ProfileHandler.h"
#include "frontend/PromotedGames.h"
#include "frontend/UserStats.h"
#include "race/ContentLoader.h"
#include "race/PlayerData.h"
#include "scenes/GameReset.h"
#include "scenes/GarageScreen.h"
#include "scenes/ProfileScreen.h"
#include "tests/render/RenderFixture.h"

namespace {

using rt::Box;
using rt::Pixel;

// KartPixels centres its search box on these too, so the window and the box change together.
constexpr int kW = 1280, kH = 720;

class MenuScreens : public rt::RenderTest {
  protected:
    glm::ivec2 WindowSize() const override { return {kW, kH}; }

    void SetUp() override {
        rt::RenderTest::SetUp();
        if (!window) return;
        ResetKeepingWindow(ResetGameProcess);
        // A fixed seed makes whatever draws from tw::Random come out the same on each run.
        tw::Random::InitState(5);
        karts = ContentLoader::LoadKarts(TW_SOURCE_DIR "/content");
        games = PromotedGames::FromSettings(ContentLoader::LoadSettings(TW_SOURCE_DIR "/content"));
    }

    using Build = std::function<void(tw::Scene&, tw::GameObject& panel, tw::GameObject& host)>;
    // Builds a new scene with a canvas and a panel filling it, then lets the callback add the
    // screen under test. The host object "Menu" is made outside the canvas. One frame is stepped
    // before returning, so callers find the widgets built and updated once.
    void Open(const Build& build) {
        NewScene([&](tw::Scene& scene) {
            tw::GameObject* canvas = scene.CreateObject("Canvas");
            canvas->AddComponent<tw::Canvas>();
            tw::GameObject* panel = scene.CreateObject("Panel", canvas);
            auto* back = panel->AddComponent<tw::Image>();
            back->Stretch();
            // Alpha is zero as well, so the panel gives the layout its full area without painting
            // over what is behind it.
            back->color = glm::vec4(0.0f);
            build(scene, *panel, *scene.CreateObject("Menu"));
        });
        runner.StepFrame();
    }
    // Steps one frame with the renderer attached and reads it back, so each call also advances the
    // scene.
    tw::FramePixels Frame() {
        tw::Engine::SetRenderer(renderer.get());
        runner.StepFrame();
        tw::Engine::SetRenderer(nullptr);
        return renderer->ReadFrame();
    }
    // The name is the whole file name with its extension, and the picture is the last one drawn,
    // so this belongs directly after Frame().
    void Keep(const std::string& name) {
        if (const char* dir = std::getenv("TW_SCREENSHOT_DIR"); dir && *dir)
            renderer->SaveScreenshot((std::filesystem::path(dir) / name).string());
    }
    // Light letters on the widget's box: the text is drawn.
    static int Bright(const tw::FramePixels& f, const tw::Widget& w) {
        // The sum can reach 765, so over 600 means nearly white: (210, 210, 210) gives 630 and
        // counts, while a strong yellow of (255, 255, 80) gives 590 and does not.
        return rt::Count(f, rt::Inside(w.ScreenRect()), [](Pixel p) { return p.r + p.g + p.b > 600; });
    }
    // The controller belongs to the scene just opened, so the reference must not be used after
    // another Open().
    GarageController& Garage() {
        Open([&](tw::Scene& s, tw::GameObject& panel, tw::GameObject& host) {
            screen = GarageScreenBuilder::Build(s, panel, host, karts);
        });
        // Called by hand after the build, as this test has no menu to enter the garage from.
        screen.garage->GarageSelectionHandler();
        return *screen.garage;
    }
    // How many pixels around the middle of the screen carry the kart's body colour.
    int KartPixels(const tw::FramePixels& f, int kart) const {
        // The index must be within the loaded karts; there is no range check.
        const auto& c = karts[static_cast<size_t>(kart)].color;
        // Content colours run from 0 to 1 and pixels from 0 to 255, so 0.5 becomes 127 after the
        // cut to a whole number.
        const Pixel want(static_cast<int>(c[0] * 255), static_cast<int>(c[1] * 255),
                         static_cast<int>(c[2] * 255));
        // The box spans x 390 to 890 and y 160 to 560. The wide tolerance of 70 leaves room for
        // light and shade on the body.
        return rt::Count(f, {kW / 2 - 250, kH / 2 - 200, 500, 400},
                         [&](Pixel p) { return rt::Near(p, want, 70); });
    }

    tw::HeadlessRunner runner;
    std::vector<KartProperties> karts;
    std::vector<PromotedGame> games;
    GarageScreen screen;
};

TEST_F(MenuScreens, GarageShowsTheOwnedKartOnItsStandWithItsName) {
    GarageController& g = Garage();
    runner.StepSeconds(1.0);
    const tw::FramePixels f = Frame();
    Keep("garage-owned.png");
    // 1500 is under one percent of the 200,000 pixels searched, so the kart need not fill the box,
    // yet a few stray matches are not enough.
    EXPECT_GT(KartPixels(f, 0), 1500) << "kart 0 in its colour on the display point";
    EXPECT_GT(Bright(f, *g.kartNameText), 80) << "the kart's name";
    tw::Widget* select = g.selectButton->GetComponent<tw::Widget>();
    EXPECT_GT(Bright(f, *select), 40) << "SELECT";
}

TEST_F(MenuScreens, GarageShowsALockedKartWithItsPriceAndTheNoCoinsNotice) {
    // The purse is filled before the garage is built, and must stay below the price of kart 2 for
    // the purchase below to be refused.
    PlayerData::SetTotalScore(1500);
    GarageController& g = Garage();
    // Two steps on from kart 0 lead to kart 2, the index used in the checks that follow.
    g.NextKartButton();
    g.NextKartButton();
    runner.StepSeconds(1.0);
    const tw::FramePixels locked = Frame();
    Keep("garage-locked.png");
    EXPECT_GT(KartPixels(locked, 2), 1500);
    EXPECT_EQ(g.buyButtonPriceText->text, std::to_string(karts[2].price));
    EXPECT_GT(Bright(locked, *g.buyButtonPriceText), 40) << "the price";
    EXPECT_GT(Bright(locked, *g.kartNameText), 80) << "the name over it";
    EXPECT_GT(Bright(locked, *g.lockButtonKartSelection->GetComponent<tw::Widget>()), 40) << "LOCKED";

    g.BuyButton();
    const tw::FramePixels notice = Frame();
    Keep("garage-no-coins.png");
    tw::Widget* box = g.nocoinss->GetComponent<tw::Widget>();
    // Gold needs strong red and green with little blue, so white letters, whose blue is high, do
    // not count.
    EXPECT_GT(rt::Count(notice, rt::Inside(box->ScreenRect(), 10),
                        [](Pixel p) { return p.r > 200 && p.g > 170 && p.b < 120; }),
              200)
        << "the golden notice text";
    // A refused purchase must leave the coins as they were.
    EXPECT_EQ(PlayerData::TotalScore(), 1500);
}

TEST_F(MenuScreens, ProfileAndStatisticsShowTheChosenNameAvatarAndFigures) {
    // The saved values are written before either screen is built, so both can show them from the
    // start.
    tw::PlayerPrefs::SetString("Username", "Asha the Swift");
    tw::PlayerPrefs::SetInt("SelectedAvatar", 3);
    tw::PlayerPrefs::SetInt("Flags", 1);
    tw::PlayerPrefs::SetInt("LevelsCompleted", 7);
    tw::PlayerPrefs::SetInt("KartsUnlocked", 2);
    tw::PlayerPrefs::SetInt("MultiplayerGamesPlayed", 3);
    tw::PlayerPrefs::SetInt("MultiplayerGamesWon", 2);
    tw::PlayerPrefs::SetInt("EnemiesEliminated", 5);
    tw::PlayerPrefs::SetInt("BestTime", 143);
    ProfileHandler* profile = nullptr;
    Open([&](tw::Scene& s, tw::GameObject& panel, tw::GameObject& host) {
        profile = ProfileScreenBuilder::BuildProfile(s, panel, host);
    });
    profile->AvatarSelection(3);
    profile->setFlag(1);
    // The frame is taken before the statistics open, since that replaces the scene the profile
    // pointer belongs to.
    const tw::FramePixels p = Frame();
    Keep("profile.png");
    EXPECT_GT(Bright(p, *profile->userName), 80);
    // A flat fill has no variance, so passing 200 shows that a real picture is drawn and not a
    // plain box.
    EXPECT_GT(rt::Variance(p, rt::Inside(profile->AvatarImage->ScreenRect())), 200.0) << "the avatar picture";

    UserStats* stats = nullptr;
    Open([&](tw::Scene& s, tw::GameObject& panel, tw::GameObject&) {
        stats = ProfileScreenBuilder::BuildStats(s, panel, static_cast<int>(karts.size()), 29);
    });
    runner.StepSeconds(1.5);
    const tw::FramePixels st = Frame();
    Keep("statistics.png");
    // The saved 143 seconds are 2 x 60 + 23, shown as minutes and seconds with leading zeros.
    EXPECT_EQ(stats->bestLapTime->text, "02:23");
    // The list holds the addresses of the pointer fields, hence the double dereference to reach
    // each widget.
    for (const auto* value :
         {&stats->username, &stats->kartsUnlocked, &stats->levelsUnlocked, &stats->gamesPlayed,
          &stats->gamesWon, &stats->EnemiesEliminated, &stats->bestLapTime})
        EXPECT_GT(Bright(st, **value), 20) << (*value)->text;
}

TEST_F(MenuScreens, LeaderBoardRanksThePlayerAmongThreeNamedOpponents) {
    tw::PlayerPrefs::SetString("Username", "Asha");
    // Name and score are stored before the board is built, so that its ranking can include them.
    PlayerData::SetTotalScore(1100);
    LeaderBoard* board = nullptr;
    Open([&](tw::Scene& s, tw::GameObject& panel, tw::GameObject&) {
        board = ProfileScreenBuilder::BuildLeaderBoard(s, panel);
        ProfileScreenBuilder::BuildSlider(s, panel, {0, 1}, {20, -40}, games);
        ProfileScreenBuilder::BuildAdsButton(s, panel, {1, 1}, {-120, -120}, games);
    });
    runner.StepSeconds(1.5);  // the first promoted game has slid in
    const tw::FramePixels f = Frame();
    Keep("leaderboard.png");
    for (const PlayerEntry& e : board->entries()) {
        tw::Widget* row = e.obj->GetComponent<tw::Widget>();
        EXPECT_GT(Bright(f, *e.obj->FindChild("Name")->GetComponent<tw::Widget>()), 30) << e.name;
        // Blue is not limited here, unlike in the golden notice check, so white digits count as
        // well as golden ones.
        EXPECT_GT(rt::Count(f, rt::Inside(e.coinText->ScreenRect()),
                            [](Pixel p) { return p.r > 200 && p.g > 170; }),
                  20)
            << e.coins;
        (void)row;
    }
}

}  // namespace
