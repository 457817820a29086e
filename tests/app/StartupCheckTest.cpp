// The game checks its content at start-up and remembers a pass in the data directory; a file
// broken after that must still stop the next start with the same message.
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

TEST(StartupCheck, AFileBrokenAfterARememberedPassStillStopsTheGame) {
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
