// The maker's other games on the menu: the sliding banner and the cycling button, with the
// settings' promoted games, short lists, pauses, switching off and on, and the links they open.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Device.h"
#include "engine/Time.h"
#include "frontend/InHouseAdsButton.h"
#include "frontend/InhouseAdSlider.h"
#include "frontend/PromotedGames.h"
#include "scenes/ProfileScreen.h"
#include "tests/garage/GarageFixture.h"

namespace {

namespace fs = std::filesystem;
using garage_test::SceneTest;

// Runs the sliding banner and the cycling button in a headless scene and checks which game they
// show at chosen moments and which link a click passes on. Slider() builds both widgets from one
// list of games and keeps pointers to them, At() moves game time on, and a shell script in a
// temporary folder records the opened links for Opened() to read back. Both pointers belong to the
// scene last loaded, so a test calls Slider() before it uses button or PlayButton(). The last test
// loads no scene and checks how settings JSON becomes a list.
std::vector<PromotedGame> ShippedGames() {
    return PromotedGames::FromSettings(ContentLoader::LoadSettings(TW_SOURCE_DIR "/content"));
}

class CrossPromotionTest : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        // A link opener that writes down what it was given, one argument a line.
        dir = fs::path(::testing::TempDir()) / ("promo-" + std::to_string(::getpid()));
        // The process id in the name keeps test processes that run side by side out of each
        // other's record.
        fs::create_directories(dir);
        const fs::path opener = dir / "opener.sh";
        std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '"
                              << (dir / "opened").string() << "'; done\n";
        // The stream above is a temporary, closed when its statement ends, so the script is
        // complete before it becomes executable.
        fs::permissions(opener, fs::perms::owner_all);
        tw::Device::SetLinkOpener(opener.string());
    }
    void TearDown() override {
        SceneTest::TearDown();
        fs::remove_all(dir);
    }
    // Reads the record afresh at each call. Before the first link there is no file, the first
    // getline fails and the list is empty.
    std::vector<std::string> Opened() const {
        std::vector<std::string> lines;
        std::ifstream in(dir / "opened");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    InhouseAdSlider& Slider(const std::vector<PromotedGame>& games) {
        Load([&](tw::Scene& s, tw::GameObject& panel, tw::GameObject&) {
            slider = ProfileScreenBuilder::BuildSlider(s, panel, {0, 0}, {20, 20}, games);
            button = ProfileScreenBuilder::BuildAdsButton(s, panel, {1, 0}, {-100, 100}, games);
        });
        runner.StepFrame();
        return *slider;
    }
    // Steps game time until `seconds` after the scene loaded.
    void At(double seconds) {
        // Time counts from the scene load, so a test asks for rising values. The small slack keeps
        // rounding in the summed frame times from costing one frame more.
        runner.StepUntil([&] { return tw::Time::timeSinceLevelLoad >= seconds - 1e-6; }, 100000);
    }
    tw::Button& PlayButton() {
        return *slider->gameObject().FindChild("PlayPromoted")->GetComponent<tw::Button>();
    }

    fs::path dir;
    InhouseAdSlider* slider = nullptr;
    InHouseAdsButton* button = nullptr;
};

TEST_F(CrossPromotionTest, ThreeGamesCycleAndATapOpensTheLinkOfTheGameShown) {
    const std::vector<PromotedGame> games = ShippedGames();
    ASSERT_EQ(games.size(), 3u);
    InhouseAdSlider& s = Slider(games);
    // Step 3 is sampled at 15.5 s, where the list of three has wrapped round to game 0.
    const int expected[] = {0, 1, 2, 0, 1};
    for (int step = 0; step < 5; ++step) {
        At(step * 5.0 + 0.5);
        const PromotedGame& game = games[static_cast<size_t>(expected[step])];
        EXPECT_EQ(s.shownAdNo(), expected[step]);
        EXPECT_EQ(s.adNameText->text, game.name);
        PlayButton().Click();
        ASSERT_FALSE(Opened().empty());
        EXPECT_EQ(Opened().back(), game.link);
    }
    EXPECT_EQ(Opened().size(), 5u);
}

// Three games share two pictures. If the pictures take turns, six steps bring every game onto both
// of them.
TEST_F(CrossPromotionTest, EveryStepSlidesAPictureInEvenWithAnOddNumberOfGames) {
    InhouseAdSlider& s = Slider(ShippedGames());
    for (int step = 0; step < 6; ++step) {
        At(step * 5.0 + 0.05);
        // The picture now showing this step's game starts its slide from the waiting place...
        tw::Image* in = s.firstImage->sprite == s.inhouseads[static_cast<size_t>(s.shownAdNo())].adImage &&
                                s.firstImage->color.a == 1.0f
                            ? s.firstImage.get()
                            : s.secondImage.get();
        tw::Image* out = in == s.firstImage.get() ? s.secondImage.get() : s.firstImage.get();
        EXPECT_NE(in->anchoredPosition, s.adDisplayedPosition) << "step " << step << " slides";
        // By 1.2 s the new picture has arrived; the old one is checked only at 2.2 s, when it must
        // be transparent and back at its start.
        At(step * 5.0 + 1.2);
        EXPECT_EQ(in->anchoredPosition, s.adDisplayedPosition);
        EXPECT_EQ(in->color.a, 1.0f);
        if (step > 0) {
            At(step * 5.0 + 2.2);
            EXPECT_EQ(out->color.a, 0.0f);
            EXPECT_EQ(out->anchoredPosition, s.adStartPosition) << "the last picture waits off view again";
        }
    }
}

TEST_F(CrossPromotionTest, APauseLetsTheSlideFinishButHoldsTheNextStep) {
    InhouseAdSlider& s = Slider(ShippedGames());
    At(5.1);
    ASSERT_EQ(s.shownAdNo(), 1);
    tw::Time::timeScale = 0.0f;
    // Thirty seconds would be six steps of the banner if it ran on real time. The slide begun at
    // 5.0 s does finish here, so it can't depend on the stopped game time.
    runner.StepSeconds(30.0);
    EXPECT_EQ(s.shownAdNo(), 1);
    EXPECT_EQ(s.secondImage->anchoredPosition, s.adDisplayedPosition);
    EXPECT_EQ(s.firstImage->color.a, 0.0f);
    tw::Time::timeScale = 1.0f;
    // Game time stood at 5.1 s through the pause, so the next step still falls at 10 s.
    At(10.1);
    EXPECT_EQ(s.shownAdNo(), 2);
}

TEST_F(CrossPromotionTest, SwitchingTheWidgetsOffAndOnKeepsOneCycleEach) {
    InhouseAdSlider& s = Slider(ShippedGames());
    At(1.0);
    for (int i = 0; i < 4; ++i) {
        s.gameObject().SetActive(false);
        s.gameObject().SetActive(true);
        button->gameObject().SetActive(false);
        button->gameObject().SetActive(true);
    }
    EXPECT_EQ(button->currentIndex, 0) << "the button starts again from the first game";
    // From here one slider step every 5 s and one button step every 3 s, not one per switch.
    int sliderSteps = 0, buttonSteps = 0;
    int lastSlide = s.shownAdNo(), lastButton = button->currentIndex;
    // At 60 frames a second this is 15 s: 15 / 5 gives three banner steps and 15 / 3 five button
    // steps. A timer or coroutine left over from a switch could add more.
    for (int frame = 0; frame < 60 * 15; ++frame) {
        runner.StepFrame();
        if (s.shownAdNo() != lastSlide) ++sliderSteps, lastSlide = s.shownAdNo();
        if (button->currentIndex != lastButton) ++buttonSteps, lastButton = button->currentIndex;
    }
    EXPECT_EQ(sliderSteps, 3);
    EXPECT_EQ(buttonSteps, 5);
}

TEST_F(CrossPromotionTest, TheButtonCyclesOnRealTimeAndOpensTheGameShown) {
    const std::vector<PromotedGame> games = ShippedGames();
    Slider(games);
    InHouseAdsButton& b = *button;
    EXPECT_EQ(b.GameName->text, games[0].name);
    EXPECT_EQ(b.nonAnimatingImage->sprite, games[0].picture);
    tw::Time::timeScale = 0.0f;  // a paused game: the button goes on
    runner.StepSeconds(3.05);
    EXPECT_EQ(b.currentIndex, 1);
    EXPECT_EQ(b.GameName->text, games[1].name);
    // 9.05 s have now passed, which is three steps of 3 s: 0 to 1, 2 and back to 0.
    runner.StepSeconds(6.0);
    EXPECT_EQ(b.currentIndex, 0);
    b.gameObject().GetComponent<tw::Button>()->Click();
    EXPECT_EQ(Opened(), std::vector<std::string>{games[0].link});
}

TEST_F(CrossPromotionTest, ShortListsShowWhatThereIsAndNeverReadPastTheEnd) {
    struct Case {
        const char* name;
        std::vector<PromotedGame> games;
    } cases[] = {
        {"no games", {}},
        {"one game", {{"Solo", "https://store.example.com/apps/solo", "promo_solo"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InhouseAdSlider& s = Slider(c.games);
        runner.StepSeconds(20.0);
        EXPECT_FALSE(s.IsInvoking("UpdateAdPosition"));
        EXPECT_EQ(button->RunningCoroutines(), 0);
        const std::string name = c.games.empty() ? "" : c.games[0].name;
        EXPECT_EQ(s.adNameText->text, name);
        EXPECT_EQ(button->GameName->text, name);
        EXPECT_EQ(s.shownAdNo(), c.games.empty() ? -1 : 0);
        PlayButton().Click();
        button->gameObject().GetComponent<tw::Button>()->Click();
        // The banner and the button each open the one game, hence two lines.
        EXPECT_EQ(Opened().size(), c.games.empty() ? 0u : 2u);
        // The script appends, so the record must go before the next case. Removing a file that
        // isn't there is no error.
        fs::remove(dir / "opened");
    }
}

TEST_F(CrossPromotionTest, OnlyWebAndStoreLinksAreOpenedAndEachAsOneArgument) {
    struct Case {
        const char* link;
        bool opened;
        bool errorLine;
    } cases[] = {
        {"https://store.example.com/apps/tarnwheel-drift", true, false},
        {"market://details?id=com.example.drift", true, false},
        {"https://store.example.com/a;touch${IFS}/tmp/x|cat", true, false},  // handed over whole, no shell
        {"file:///etc/passwd", false, true},
        {"FILE:/home/player/.ssh/id_rsa", false, true},
        {"javascript:alert(1)", false, true},
        {"", false, false},  // nothing to open: ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        fs::remove(dir / "opened");
        InhouseAdSlider& s = Slider({{"Game", c.link, "promo"}});
        tw::LogCapture log;
        PlayButton().Click();
        button->gameObject().GetComponent<tw::Button>()->Click();
        const std::vector<std::string> none, twice(2, c.link);
        // Two clicks must give two lines equal to the link; a link split into several arguments
        // would give more lines.
        EXPECT_EQ(Opened(), c.opened ? twice : none);
        EXPECT_EQ(log.ContainsError("Refused to open link"), c.errorLine);
        (void)s;
    }
}

TEST(PromotedGamesTest, SettingsEntriesBecomeTheListInOrder) {
    tw::LogCapture log;
    const auto games = PromotedGames::FromSettings(nlohmann::json::parse(R"({"promotedGames": [
        {"name": "A", "link": "https://a.example", "picture": "pa"},
        {"link": "https://nameless.example"},
        {"name": "B"},
        7
    ]})"));
    // Only a name is required: B stays with an empty link, while the nameless entry and the number
    // 7 are each logged and dropped.
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].name, "A");
    EXPECT_EQ(games[0].link, "https://a.example");
    EXPECT_EQ(games[1].name, "B");
    EXPECT_EQ(games[1].link, "");
    EXPECT_EQ(log.Count("left out"), 2);
    // Settings without the key give an empty list, not an error.
    EXPECT_TRUE(PromotedGames::FromSettings(nlohmann::json::object()).empty());
}

}  // namespace
