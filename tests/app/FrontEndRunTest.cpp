// The whole game run as a program: the first screens, autoplay through the menus, input scripts
// and the screen description.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/InputScript.h"
#include "engine/Engine.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/TempDir.h"

namespace {
namespace fs = std::filesystem;

std::string TempDir() {
    return tw_test::FreshDir("tw-front-XXXXXX");
}

// With exceptions turned off, a file that is absent or broken gives a discarded value instead of
// throwing from the parser.
nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

// Names must match in full: "Level1" does not find "Level10". An empty list gives false, so a
// check that a name is absent also passes when nothing was listed.
bool Has(const nlohmann::json& list, const std::string& name) {
    for (const auto& v : list)
        if (v == name) return true;
    return false;
}

// What one run leaves behind. The screen description and the stored values are read after the
// program has ended and show its final state; what happened on the way can only be found in the
// output.
struct ScriptRun {
    ProcessRun run;
    nlohmann::json ui;
    std::map<std::string, std::string> prefs;
};

// Runs the game headless from the splash with the script, for that many frames.
ScriptRun RunScript(const std::string& script, long frames, const std::string& extra = "") {
    // A new directory for each run, so the game starts with nothing stored and no test sees
    // another's progress.
    const std::string dir = TempDir();
    // The stream is a temporary that closes at the end of this statement, so the script is fully
    // on disk before the game starts.
    std::ofstream(dir + "/input.txt") << script;
    ScriptRun r;
    r.run = RunGameBinary("--headless --fast --seed 3 --frames " + std::to_string(frames) + " --data-dir " +
                          dir + " --script " + dir + "/input.txt --dump-ui " + dir + "/ui.json " + extra);
    r.ui = ReadJson(dir + "/ui.json");
    r.prefs = StoredPrefs(dir);
    return r;
}

// From the menu to the level list, starting at 13 s.
const std::string kToLevelList =
    "at 13.0 click PlayButton\nat 13.5 click GarageNextButton\nat 14 click RaceModeButton\n";
}  // namespace

TEST(FrontEndRun, SplashShowsUntilTwelveSecondsThenTheMainMenu) {
    const std::string dir = TempDir();
    const struct {
        // At 60 frames a second, 719 frames end at 11.98 s, just before the menu, and 721 at 12.02
        // s, just after it; 100 frames end at 1.67 s, with the picture still up.
        long frames;
        const char* scene;
        const char* panel;
    } cases[] = {
        {100, "Splash", "Splash"}, {719, "Splash", "GameTitle"}, {721, "Mainmenu", "MainmenuScreen"}};
    for (const auto& c : cases) {
        ProcessRun r = RunGameBinary("--headless --fast --frames " + std::to_string(c.frames) +
                                     " --data-dir " + dir + " --dump-ui " + dir + "/ui.json");
        ASSERT_EQ(r.status, 0) << r.out;
        const nlohmann::json ui = ReadJson(dir + "/ui.json");
        EXPECT_EQ(ui["scene"], c.scene) << c.frames;
        EXPECT_TRUE(Has(ui["panels"], c.panel)) << c.frames << ": " << ui["panels"].dump();
    }
    // The picture is gone from 4 s on.
    RunGameBinary("--headless --fast --frames 260 --data-dir " + dir + " --dump-ui " + dir + "/ui.json");
    // 260 frames are 4.33 s. "Splash" names both a scene and a panel: the panel has gone by now,
    // while the scene lasts until 12 s.
    EXPECT_FALSE(Has(ReadJson(dir + "/ui.json")["panels"], "Splash"));
}

TEST(FrontEndRun, AutoplayPlaysFiveLevelsInOrderThroughTheMenus) {
    const std::string dir = TempDir();
    // The run is bounded by the number of races, not by frames, and the report gets one JSON
    // object per line for each race.
    ProcessRun r = RunGameBinary("--headless --fast --autoplay --seed 5 --races 5 --data-dir " + dir +
                                 " --report " + dir + "/report.jsonl");
    // Shows just the last 3000 characters of a long output. The size is tested first because it is
    // unsigned: 1200 - 3000 would wrap to a huge start position and substr would throw.
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    std::ifstream in(dir + "/report.jsonl");
    std::vector<nlohmann::json> reports;
    for (std::string line; std::getline(in, line);) reports.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(reports.size(), 5u);
    int coins = 0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(reports[static_cast<size_t>(i)]["level"], i + 1);
        EXPECT_EQ(reports[static_cast<size_t>(i)]["result"], "win");
        coins += reports[static_cast<size_t>(i)]["coins"].get<int>();
    }
    const auto prefs = StoredPrefs(dir);
    EXPECT_EQ(prefs.at("LevelsCompleted"), "5");
    // The store began empty, so the coins held must be exactly the sum of the five reports.
    EXPECT_EQ(prefs.at("TotalScore"), std::to_string(coins));
}

TEST(FrontEndRun, ADoubleTapOnABattleCountsOneBattle) {
    // The second click comes 0.1 s, or 6 frames, after the first. It must be turned down with a
    // line in the output and not start or count the battle again; the run goes on to 16 s.
    const ScriptRun r = RunScript(
        "at 13.0 click PlayButton\nat 13.5 click GarageNextButton\nat 14 click BattleModeButton\n"
        "at 14.5 click BattleButton30\nat 14.6 click BattleButton30\n",
        960);
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    EXPECT_EQ(r.prefs.at("MultiplayerGamesPlayed"), "1");
    EXPECT_NE(r.run.out.find("BattleButton30 cannot be pressed now"), std::string::npos);
}

// The mouse (or a finger) alone on a phone held upright: taps at the upright layout's places go
// from the main screen through the garage and the mode choice to the level list.
TEST(FrontEndRun, TapsAloneOnAnUprightPhoneReachTheLevelList) {
    // The points are X,Y in the 720x1280 window, so they hold only for this size and layout:
    // moving a button in the upright layout means changing them here.
    const ScriptRun r = RunScript("at 13.0 tap 360,794\nat 13.5 tap 576,1214\nat 14 tap 360,510\n", 60 * 15,
                                  "--window 720x1280");
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    EXPECT_EQ(r.ui["scene"], "Mainmenu");
    EXPECT_TRUE(Has(r.ui["panels"], "LevelSelectionScreen")) << r.ui["panels"].dump();
    std::string error;
    // The parser alone, without a run: a point needs both numbers, and neither may be negative.
    EXPECT_FALSE(InputScript::Parse("at 3 tap 640\n", error));
    EXPECT_NE(error.find("tap takes a point X,Y"), std::string::npos) << error;
    EXPECT_FALSE(InputScript::Parse("at 3 tap -5,20\n", error));
}

TEST(FrontEndRun, RandomThenHomeThenLevelOneWonCountsTheWin) {
    // The random race is paused at 27 s and left for the menu before level 1 is started.
    // RandomLevel must be back at 0 by the end and the win must count as a completed level. With
    // level 1 clicked at 30.5 s, the 110 s run leaves the autopilot 79.5 s to win it.
    const ScriptRun r =
        RunScript(kToLevelList +
                      "at 14.5 click RandomLevelButton\n"
                      "at 27 key Escape\nat 27.5 click HomeButton\n" +
                      "at 29.0 click PlayButton\nat 29.5 click GarageNextButton\nat 30 click RaceModeButton\n"
                      "at 30.5 click Level1\n",
                  60 * 110, "--autoplay");
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    EXPECT_EQ(r.prefs.at("LevelsCompleted"), "1");
    EXPECT_EQ(r.prefs.at("RandomLevel"), "0");
    EXPECT_EQ(r.ui["scene"], "GamePlay");
    EXPECT_TRUE(Has(r.ui["panels"], "WinPanel"));
}

TEST(FrontEndRun, BackKeyOpensAndClosesTheExitPrompt) {
    const struct {
        const char* script;
        bool promptShown;
    } cases[] = {{"at 13 key Escape\n", true}, {"at 13 key Escape\nat 13.5 key Escape\n", false}};
    for (const auto& c : cases) {
        const ScriptRun r = RunScript(c.script, 60 * 14);
        ASSERT_EQ(r.run.status, 0) << r.run.out;
        EXPECT_EQ(Has(r.ui["panels"], "QuitPanel"), c.promptShown) << c.script;
        // While the prompt is up, the menu's buttons behind it are not listed, so PlayButton is
        // there exactly when the prompt is not.
        EXPECT_EQ(Has(r.ui["buttons"], "PlayButton"), !c.promptShown) << c.script;
    }
}

// A first launch with the form asked for: the back key over the menu dismisses the consent form
// and opens no exit prompt behind it; the form is offered once more and dismissed the same way,
// and the next press opens the prompt as on any start.
TEST(FrontEndRun, BackKeyOverTheConsentFormDismissesItAndOpensNoExitPrompt) {
    // Both rows press the key at 14 s and 15 s, one for each time the form is offered. Only the
    // second row presses again, at 16 s, and runs one second longer so that the prompt can be
    // seen.
    const struct {
        const char* script;
        long frames;
        int dismissals;
        bool promptShown;
    } cases[] = {{"at 14 key Escape\nat 15 key Escape\n", 60 * 16, 2, false},
                 {"at 14 key Escape\nat 15 key Escape\nat 16 key Escape\n", 60 * 17, 2, true}};
    for (const auto& c : cases) {
        const ScriptRun r = RunScript(c.script, c.frames, "--consent required --log-level info");
        ASSERT_EQ(r.run.status, 0) << r.run.out;
        EXPECT_EQ(r.ui["scene"], "Mainmenu");
        size_t dismissals = 0;
        // Each search starts one character after the last hit, so a hit is counted once and the
        // loop ends when no more are found.
        for (size_t at = r.run.out.find("the form was dismissed"); at != std::string::npos;
             at = r.run.out.find("the form was dismissed", at + 1))
            ++dismissals;
        EXPECT_EQ(dismissals, static_cast<size_t>(c.dismissals)) << c.script;
        EXPECT_NE(r.run.out.find("it is not shown any more in this run"), std::string::npos) << c.script;
        EXPECT_FALSE(Has(r.ui["panels"], "ConsentCard")) << c.script;
        EXPECT_EQ(Has(r.ui["panels"], "QuitPanel"), c.promptShown) << c.script << r.ui["panels"].dump();
    }
}

TEST(FrontEndRun, ClickOnALockedLevelDoesNothingAndANameWithNoButtonIsAnErrorLine) {
    // The run lasts more than 5 s after the clicks, so a race wrongly started by Level5 would show
    // as another scene. A name without a button only writes a line: the script goes on and the
    // exit status stays 0.
    const ScriptRun r =
        RunScript(kToLevelList + "at 14.5 click Level5\nat 14.6 click NoSuchButton\n", 60 * 20);
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    EXPECT_EQ(r.ui["scene"], "Mainmenu");
    EXPECT_TRUE(Has(r.ui["panels"], "LevelSelectionScreen"));
    EXPECT_FALSE(Has(r.ui["buttons"], "Level5"));
    EXPECT_NE(r.run.out.find("no live button named NoSuchButton"), std::string::npos);
}

// Enter on the focused button through the screens, the back key to pause, then down, right and
// Enter to the home button: headless, and in a window as a player has it.
const std::string kKeyboardOnly =
    "at 13 key Return\nat 13.5 key Return\nat 14 key Return\nat 14.5 key Return\n"
    "at 27 key Escape\nat 27.5 key Down\nat 27.7 key Right\nat 28 key Return\n";

// A run that never left the menu would end on the same screen, so the "Selected Level1" line is
// what shows that the race was entered. A failed ASSERT returns from this function only, and the
// calling test carries on after it.
void ExpectBackOnTheMenuAfterLevelOne(const ScriptRun& r) {
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    EXPECT_EQ(r.ui["scene"], "Mainmenu");
    EXPECT_TRUE(Has(r.ui["panels"], "MainmenuScreen"));
    EXPECT_NE(r.run.out.find("Selected Level1"), std::string::npos);  // the race was level 1
}

TEST(FrontEndRun, KeyboardAloneGoesFromTheSplashIntoARaceAndBackToTheMenu) {
    // The last key is pressed at 28 s, which leaves two seconds for the menu to come back.
    ExpectBackOnTheMenuAfterLevelOne(RunScript(kKeyboardOnly, 60 * 30));
}

TEST(FrontEndRun, KeyboardAloneDoesTheSameInAWindow) {
    // A real GL window without a display, and no sound card.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Replaces any value already set, and both variables stay set for tests that run later in this
    // process.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string dir = TempDir();
    std::ofstream(dir + "/input.txt") << kKeyboardOnly;
    // Filled by hand, as RunScript would add --headless, --fast and a frame count. The stored
    // values are left empty, since the check below does not read them.
    ScriptRun r;
    // The window runs on the real clock, so the run is bounded by time, not frames.
    r.run = RunGameBinary("--seed 3 --seconds 31 --data-dir " + dir + " --script " + dir +
                          "/input.txt --dump-ui " + dir + "/ui.json --screenshot " + dir + "/last.png");
    // Has to come before the screen description is read: on a machine that cannot open a window
    // the test is skipped, not failed. Any other bad status still fails in the check below.
    if (r.run.status == 1 && r.run.out.find("cannot open the game window") != std::string::npos)
        GTEST_SKIP() << "no window can be opened here";
    r.ui = ReadJson(dir + "/ui.json");
    ExpectBackOnTheMenuAfterLevelOne(r);
    EXPECT_TRUE(fs::exists(dir + "/last.png"));
}

TEST(FrontEndRun, BadScriptsStopWithAClearMessage) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {{"at soon click PlayButton\n", "line 1: bad time"},
                 {"# fine\nat 3 press PlayButton\n", "line 2: unknown command"},
                 {"at 3 key Hyper\n", "unknown key"},
                 {"at 3 focus sideways\n", "focus takes on or off"},
                 {"at 3 click\n", "expected: at SECONDS"}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    const std::string dir = TempDir();
    std::ofstream(dir + "/bad.txt") << cases[0].text;
    // The same refusal through the program: a script that cannot be parsed, and below it one that
    // does not exist, both end with status 2.
    ProcessRun r =
        RunGameBinary("--headless --fast --frames 5 --data-dir " + dir + " --script " + dir + "/bad.txt");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("bad time"), std::string::npos);
    r = RunGameBinary("--headless --fast --frames 5 --data-dir " + dir + " --script " + dir + "/missing.txt");
    EXPECT_EQ(r.status, 2);
}

TEST(FrontEndRun, ScriptCommandsRunInTimeOrderAndFocusLossReachesTheGame) {
    std::string error;
    // The later command is written first on purpose: the script has to run by time, not by the
    // order of its lines.
    auto script = InputScript::Parse("at 2 focus on\nat 1 focus off\n", error);
    ASSERT_TRUE(script) << error;
    // Nothing is due at 0.5 s, so the focus is still on as at the start. A command runs in the
    // first call whose time has reached its own, so 1.0 already takes the focus away. The flag is
    // shared by the whole process, and the last command leaves it on again for other tests.
    script->BeforeFrame(0.5);
    EXPECT_TRUE(tw::Engine::hasFocus());
    script->BeforeFrame(1.0);
    EXPECT_FALSE(tw::Engine::hasFocus());
    script->BeforeFrame(2.0);
    EXPECT_TRUE(tw::Engine::hasFocus());
    EXPECT_TRUE(script->finished());
}
