// The garage played through the menus by the game binary with an input script, as a player
// would: a purchase, a second press, choosing the kart, and the race that follows.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/PlayerPrefs.h"
#include "race/ContentLoader.h"
#include "tests/garage/GarageFixture.h"
#include "tests/support/ProcessRun.h"

namespace {

namespace fs = std::filesystem;

// Plays the real game binary over a copied content folder with a timed input script, then checks
// the stored preferences and the log. The test and the game share only files: the starting coins
// are written and the store closed before the game runs, and StoredPrefs reads the result once it
// has ended. One kart's price in the copy equals those coins, so a purchase must leave nothing
// over.
TEST(GarageScript, BuyingKartThreeForItsExactPriceThenRacingIt) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("garage-script-" + std::to_string(::getpid()));
    // A run ended by a failed ASSERT leaves its folder behind, and copying onto existing files
    // would fail.
    fs::remove_all(dir);
    const fs::path content = dir / "content", data = dir / "data";
    fs::create_directories(dir);
    fs::copy(TW_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    // Kart 3 priced at 2,500 coins.
    {
        std::ifstream in(content / "karts.json");
        nlohmann::json karts = nlohmann::json::parse(in);
        karts["karts"][3]["price"] = 2500;
        std::ofstream(content / "karts.json") << karts.dump(2);
    }
    ASSERT_TRUE(tw::PlayerPrefs::Open(data.string()));
    tw::PlayerPrefs::SetInt("TotalScore", 2500);
    tw::PlayerPrefs::Close();

    std::ofstream(dir / "input.txt")
        << "at 13.0 click PlayButton\n"
           "at 13.3 click NextButton\nat 13.4 click NextButton\nat 13.5 click NextButton\n"
           "at 14.0 click BuyButton\nat 14.2 click BuyButton\n"
           "at 14.5 click GarageNextButton\nat 15.0 click RaceModeButton\n"
           "at 15.5 click Level1\n";
    // 1320 frames are 22 s at 60 a second, which leaves 6.5 s after the last click at 15.5 s for
    // the race to start.
    const ProcessRun run =
        RunGameBinary("--headless --fast --seed 3 --frames " + std::to_string(60 * 22) +
                      " --log-level info --content-dir " + content.string() + " --data-dir " + data.string() +
                      " --script " + (dir / "input.txt").string());
    ASSERT_EQ(run.status, 0) << run.out;
    const auto prefs = StoredPrefs(data.string());
    EXPECT_EQ(prefs.at("TotalScore"), "0");
    EXPECT_EQ(prefs.at("KartUnlocked"), "0,3,");
    EXPECT_EQ(prefs.at("KartsUnlocked"), "1");
    EXPECT_EQ(prefs.at("KartSelected"), "3");
    size_t events = 0;
    for (size_t at = run.out.find("Kart Unlocked3"); at != std::string::npos;
         at = run.out.find("Kart Unlocked3", at + 1))
        ++events;
    EXPECT_EQ(events, 1u) << run.out;
    // The second press found the kart owned: one purchase only.
    EXPECT_EQ(run.out.find("garage: kart 3 bought"), run.out.rfind("garage: kart 3 bought"));
    // Loaded from the copy the game used, so the expected speed is the one it read.
    const auto karts = ContentLoader::LoadKarts(content.string());
    std::ostringstream speed;
    speed << "player kart 3: top speed " << std::to_string(karts[3].topSpeedKmh);
    EXPECT_NE(run.out.find(speed.str()), std::string::npos) << run.out;
    fs::remove_all(dir);
}

}  // namespace
