// What a start of the game does before its first frame: the content check it remembers in the
// data directory, and the libraries it loads.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/ProcessRun.h"

namespace fs = std::filesystem;

namespace {

std::string TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "tw-startup-XXXXXX").string();
    return mkdtemp(tmpl.data());
}

}  // namespace

// A file broken after a remembered pass must still stop the next start with the same message.
TEST(Startup, AFileBrokenAfterARememberedPassStillStopsTheGame) {
    const fs::path root = TempDir();
    const fs::path content = root / "content";
    const fs::path data = root / "data";
    fs::copy(fs::path(TW_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    const std::string args = "--headless --fast --frames 1 --log-level error --content-dir " +
                             content.string() + " --data-dir " + data.string();

    for (int run = 0; run < 2; ++run) {
        const ProcessRun good = RunGameBinary(args);
        ASSERT_EQ(good.status, 0) << good.out;
    }
    ASSERT_TRUE(fs::is_regular_file(data / "content-check"));

    // An arena short of its field, found only by reading the track through.
    const fs::path arena = content / "tracks" / "UAEOPEN.json";
    const std::string intact = (std::ostringstream() << std::ifstream(arena).rdbuf()).str();
    nlohmann::json track = nlohmann::json::parse(intact);
    track["spawnPoints"].erase(5);
    std::ofstream(arena) << track.dump(1);
    const std::string expected = "tarnwheel: bad content: " + arena.string() +
                                 ": spawnPoints: expected 6 spawn points on a battle arena";
    for (int run = 0; run < 2; ++run) {
        const ProcessRun bad = RunGameBinary(args);
        EXPECT_EQ(bad.status, 2) << bad.out;
        EXPECT_NE(bad.out.find(expected), std::string::npos) << bad.out;
    }

    // Mended, it starts again, and a damaged record only means a full check.
    std::ofstream(arena) << intact;
    std::ofstream(data / "content-check") << "\x01\x02 not a record";
    const ProcessRun mended = RunGameBinary(args);
    EXPECT_EQ(mended.status, 0) << mended.out;
    fs::remove_all(root);
}

// A headless game opens no window, sound device or font, so it must not load the libraries behind
// them; a windowed one loads them when it opens its window, and draws.
TEST(Startup, OnlyAWindowedGameLoadsTheWindowAndSoundLibraries) {
    const fs::path data = TempDir();
    const fs::path shot = data / "shot.png";
    struct Case {
        std::string args;
        std::string environment;
        bool loadsThem;
    };
    const Case cases[] = {
        {"--headless --fast", "LD_DEBUG=files", false},
        {"--level 1 --screenshot " + shot.string(),
         "LD_DEBUG=files SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy", true},
    };
    for (const Case& c : cases) {
        const std::string args = c.args + " --frames 2 --log-level error --data-dir " + data.string();
        const ProcessRun run = RunGameBinary(args, c.environment);
        EXPECT_EQ(run.status, 0) << args << "\n" << run.out.substr(0, 2000);
        for (const char* library : {"libSDL2-2.0.so", "libSDL2_ttf-2.0.so"}) {
            EXPECT_EQ(run.out.find(library) != std::string::npos, c.loadsThem) << args << ": " << library;
        }
    }
    std::error_code ec;
    EXPECT_GT(fs::file_size(shot, ec), 1000u) << "the windowed game drew its frame";
    fs::remove_all(data);
}
