/*
 * Checks the start options on two levels. Parsing alone is tested by handing ParseCommandLine
 * arrays shaped like argv; the result carries ok and an error text, and the values land in an
 * AppOptions. What takes the whole program is tested through RunGameBinary, which gives back the
 * exit status and the output: 2 for a refused start, 0 for one that ran. Tests that look at stored
 * values share one temporary data directory among their runs, so the order of those runs matters.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "tests/support/ProcessRun.h"

namespace {

std::string TempDir() {
    // mkdtemp writes the real name over the XXXXXX in place, so the template has to be a writable
    // string and not a literal.
    std::string tmpl = (std::filesystem::temp_directory_path() / "tw-cli-XXXXXX").string();
    return mkdtemp(tmpl.data());
}

}  // namespace

TEST(CommandLine, ParsesEveryOptionAndRejectsBadValues) {
    AppOptions o;
    const char* good[] = {"tarnwheel", "--headless", "--frames",    "600",  "--seconds", "2.5",
                          "--seed",    "42",         "--level",     "3",    "--mode",    "battle",
                          "--fast",    "--autoplay", "--log-level", "error"};
    // The count takes in the program name, so 16 is the name and 15 arguments. Level 3 with mode
    // battle passes here: the parser does not compare the two, and that pair is only refused when
    // the program starts, as LevelAndModeMustMatch shows.
    ASSERT_TRUE(ParseCommandLine(16, good, o).ok);
    EXPECT_TRUE(o.headless && o.fast && o.autoplay);
    EXPECT_EQ(*o.frames, 600);
    EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
    EXPECT_EQ(*o.randomSeed, 42u);
    EXPECT_EQ(*o.level, 3);
    EXPECT_EQ(o.mode, "battle");
    const char* window[] = {"tarnwheel", "--window", "720x1280"};
    ASSERT_TRUE(ParseCommandLine(3, window, o).ok);
    EXPECT_EQ(o.window, std::make_pair(720, 1280));

    // One reason for refusal per row. "3x" starts with a good number, so the whole text has to be
    // read; "100x100" and "99999x720" are well formed and fail on their size; --autoplay passes on
    // its own above and fails next to --idle.
    const std::vector<std::vector<const char*>> bad = {
        {"tarnwheel", "--frames"},
        {"tarnwheel", "--frames", "-1"},
        {"tarnwheel", "--frames", "ten"},
        {"tarnwheel", "--seconds", "nan"},
        {"tarnwheel", "--level", "3x"},
        {"tarnwheel", "--mode", "drift"},
        {"tarnwheel", "--autoplay", "--idle"},
        {"tarnwheel", "--whatever"},
        {"tarnwheel", "--seed", "-5"},
        {"tarnwheel", "--consent", "maybe"},
        {"tarnwheel", "--window", "1280"},
        {"tarnwheel", "--window", "1280x"},
        {"tarnwheel", "--window", "100x100"},
        {"tarnwheel", "--window", "-720x1280"},
        {"tarnwheel", "--window", "99999x720"},
    };
    for (const auto& args : bad) {
        // Fresh options for each row, so nothing set by one row can affect the next.
        AppOptions x;
        EXPECT_FALSE(ParseCommandLine(static_cast<int>(args.size()), args.data(), x).ok) << args.back();
    }
}

// An option that expects a value never takes the next option as one, which would drop that option.
TEST(CommandLine, AValueStartingWithTwoDashesIsRefused) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    const Case cases[] = {
        {{"tarnwheel", "--data-dir", "--fast"}, "--data-dir needs a directory, not the option --fast"},
        {{"tarnwheel", "--content-dir", "--headless"},
         "--content-dir needs a directory, not the option --headless"},
        {{"tarnwheel", "--report", "--level", "3"}, "--report needs a file name, not the option --level"},
        {{"tarnwheel", "--screenshot", "--"}, "--screenshot needs a file name, not the option --"},
        {{"tarnwheel", "--level", "--mode", "race"}, "--level needs a level number, not the option --mode"},
        {{"tarnwheel", "--seed", "--fast"}, "--seed needs a whole number >= 0, not the option --fast"},
        {{"tarnwheel", "--log-level", "--idle"}, "--log-level must be info or error, not the option --idle"},
    };
    for (const Case& c : cases) {
        AppOptions o;
        const ParseResult r = ParseCommandLine(static_cast<int>(c.args.size()), c.args.data(), o);
        EXPECT_FALSE(r.ok) << c.error;
        // The whole message is compared, so a change of wording in the parser has to be made in
        // the table too.
        EXPECT_EQ(r.error, c.error);
    }
    // A value with one dash or a dash inside is still a value.
    AppOptions o;
    // "-0" starts with a single dash, so it reaches the number check and passes there as zero.
    const char* fine[] = {"tarnwheel",       "--data-dir", "-dir", "--report",
                          "./--report.json", "--seconds",  "-0"};
    ASSERT_TRUE(ParseCommandLine(7, fine, o).ok);
    EXPECT_EQ(o.dataDir, "-dir");
    EXPECT_EQ(o.report, "./--report.json");

    const ProcessRun run = RunGameBinary("--headless --data-dir --fast --frames 1");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("--data-dir needs a directory, not the option --fast"), std::string::npos)
        << run.out;
    // A directory of this name would mean that the option had been taken as the value of
    // --data-dir.
    EXPECT_FALSE(std::filesystem::exists("--fast"));
}

// Races only on racing levels, battles only in the arenas: anything else could never end.
TEST(CommandLine, LevelAndModeMustMatch) {
    struct Case {
        const char* args;
        const char* error;
    };
    // Rows sit on both sides of the border: 29 is the last racing level, 30 the first arena. Level
    // 31 without a mode is refused as well, so an arena has to be asked for with --mode battle.
    // The texts are searched for within the output, so a row may hold just the start of a message.
    const Case cases[] = {
        {"--level 30 --mode race",
         "level 30 is a battle arena: start it with --mode battle (racing levels are 1 to 29)"},
        {"--level 31", "level 31 is a battle arena"},
        {"--level 32 --mode race", "level 32 is a battle arena"},
        {"--level 1 --mode battle",
         "--mode battle needs an arena level (30 to 32); level 1 is a racing level"},
        {"--level 18 --mode battle", "level 18 is a racing level"},  // a racing level on an arena country
        {"--level 29 --mode battle", "level 29 is a racing level"},
    };
    const std::string dir = TempDir();
    for (const Case& c : cases) {
        const ProcessRun run =
            RunGameBinary(std::string("--headless --fast --data-dir ") + dir + " " + c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_NE(run.out.find(c.error), std::string::npos) << run.out;
    }
    // Runs after all the refused starts on the same directory, so one look covers every row. The
    // error log level keeps other lines out, as the whole output is compared with nothing.
    const ProcessRun prefs = RunGameBinary("--print-prefs --log-level error --data-dir " + dir);
    EXPECT_EQ(prefs.out, "") << "a refused start stores nothing";
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, ProgramExitStatuses) {
    const std::string dir = TempDir();
    ProcessRun unknown = RunGameBinary("--no-such-option");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.out.find("usage:"), std::string::npos);

    // Has to come before the headless run below, which uses the same directory and may store
    // values in it.
    ProcessRun prefs = RunGameBinary("--print-prefs --log-level error --data-dir " + dir);
    EXPECT_EQ(prefs.status, 0);
    EXPECT_EQ(prefs.out, "") << "a fresh store holds nothing";

    ProcessRun headless = RunGameBinary("--headless --fast --frames 600 --data-dir " + dir);
    EXPECT_EQ(headless.status, 0) << headless.out;

    // Content that is not there stops the program with a message naming the file.
    ProcessRun badContent =
        RunGameBinary("--headless --fast --frames 10 --data-dir " + dir + " --content-dir " + dir);
    EXPECT_EQ(badContent.status, 2);
    EXPECT_NE(badContent.out.find("levels.json"), std::string::npos);
    std::filesystem::remove_all(dir);
}
