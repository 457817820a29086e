#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ProcessRun.h"
#include "app/CommandLine.h"

namespace {

std::string TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tw-cli-XXXXXX").string();
    return mkdtemp(tmpl.data());
}

}  // namespace

TEST(CommandLine, ParsesEveryOptionAndRejectsBadValues) {
    AppOptions o;
    const char* good[] = {"tarnwheel", "--headless", "--frames", "600", "--seconds", "2.5", "--seed", "42",
                          "--level", "3", "--mode", "battle", "--fast", "--autoplay", "--log-level", "error"};
    ASSERT_TRUE(ParseCommandLine(16, good, o).ok);
    EXPECT_TRUE(o.headless && o.fast && o.autoplay);
    EXPECT_EQ(*o.frames, 600);
    EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
    EXPECT_EQ(*o.randomSeed, 42u);
    EXPECT_EQ(*o.level, 3);
    EXPECT_EQ(o.mode, "battle");

    const std::vector<std::vector<const char*>> bad = {
        {"tarnwheel", "--frames"},          {"tarnwheel", "--frames", "-1"},     {"tarnwheel", "--frames", "ten"},
        {"tarnwheel", "--seconds", "nan"},  {"tarnwheel", "--level", "3x"},      {"tarnwheel", "--mode", "drift"},
        {"tarnwheel", "--autoplay", "--idle"}, {"tarnwheel", "--whatever"},      {"tarnwheel", "--seed", "-5"},
    };
    for (const auto& args : bad) {
        AppOptions x;
        EXPECT_FALSE(ParseCommandLine(static_cast<int>(args.size()), args.data(), x).ok) << args.back();
    }
}

TEST(CommandLine, ProgramExitStatuses) {
    const std::string dir = TempDir();
    ProcessRun unknown = RunGameBinary("--no-such-option");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.out.find("usage:"), std::string::npos);

    ProcessRun prefs = RunGameBinary("--print-prefs --log-level error --data-dir " + dir);
    EXPECT_EQ(prefs.status, 0);
    EXPECT_EQ(prefs.out, "") << "a fresh store holds nothing";

    ProcessRun headless = RunGameBinary("--headless --fast --frames 600 --data-dir " + dir);
    EXPECT_EQ(headless.status, 0) << headless.out;

    // Content that is not there stops the program with a message naming the file.
    ProcessRun badContent = RunGameBinary("--headless --fast --frames 10 --data-dir " + dir + " --content-dir " + dir);
    EXPECT_EQ(badContent.status, 2);
    EXPECT_NE(badContent.out.find("levels.json"), std::string::npos);
    std::filesystem::remove_all(dir);
}
