// The rewarded videos played through the game program with input scripts, as a player meets
// them: double coins after a win, the menu's free coins and remove-ads offer, and a kart unlocked
// by video, with the local network watching to the end, sending the reward twice or closing early.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/PlayerPrefs.h"
#include "scenes/GameReset.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/TempDir.h"

namespace {
namespace fs = std::filesystem;

struct GameRun {
    ProcessRun run;
    nlohmann::json ui;
    std::map<std::string, std::string> prefs;

    bool Has(const char* list, const std::string& name) const {
        for (const auto& v : ui[list])
            if (v == name) return true;
        return false;
    }
    std::string Text(const std::string& object) const {
        for (const auto& t : ui["texts"]) {
            const std::string path = t.value("object", "");
            if (path.size() >= object.size() &&
                path.compare(path.size() - object.size(), object.size(), object) == 0)
                return t.value("text", "");
        }
        return "<none>";
    }
    // Lines of the output holding `what`, from the `from`th character on.
    int Count(const std::string& what, size_t from = 0) const {
        int n = 0;
        for (size_t at = run.out.find(what, from); at != std::string::npos; at = run.out.find(what, at + 1))
            ++n;
        return n;
    }
    // Where the `n`th (from 1) line holding `what` is in the output; npos if there are fewer.
    size_t Nth(const std::string& what, int n) const {
        size_t at = std::string::npos;
        for (int i = 0; i < n; ++i) {
            at = run.out.find(what, at == std::string::npos ? 0 : at + 1);
            if (at == std::string::npos) break;
        }
        return at;
    }
};

class RewardScripts : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = tw_test::FreshDir("tw-reward-scripts-XXXXXX");
        ASSERT_FALSE(dir.empty());
        data = dir + "/data";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Stores values before the first start, as an earlier session would have.
    void StoreBefore(const std::vector<tw::PrefWrite>& values) {
        ResetGameProcess();
        ASSERT_TRUE(tw::PlayerPrefs::Open(data));
        ASSERT_TRUE(tw::PlayerPrefs::SetAll(values));
        tw::PlayerPrefs::Close();
        ResetGameProcess();
    }
    // One start of the game from the splash (the main menu is up from 12 s), headless at 60 frames
    // a second, with `script` and, if given, the local network's settings as JSON.
    GameRun Play(const std::string& script, double seconds, const std::string& adSettings = "",
                 const std::string& extra = "") {
        std::ofstream(dir + "/input.txt") << script;
        std::string args = "--headless --fast --seed 3 --log-level info --frames " +
                           std::to_string(static_cast<long>(seconds * 60)) + " --data-dir " + data +
                           " --script " + dir + "/input.txt --dump-ui " + dir + "/ui.json " + extra;
        if (!adSettings.empty()) {
            std::ofstream(dir + "/ads.json") << adSettings;
            args += " --ad-settings " + dir + "/ads.json";
        }
        fs::remove(dir + "/ui.json");
        GameRun r;
        r.run = RunGameBinary(args);
        std::ifstream in(dir + "/ui.json");
        r.ui = nlohmann::json::parse(in, nullptr, false);
        r.prefs = StoredPrefs(data);
        return r;
    }

    std::string dir, data;
};

// A video asked for by `button` at `t` seconds, skipped to its end and closed by the player.
std::string WatchedVideo(const std::string& button, double t) {
    const std::string at = "at " + std::to_string(t);
    return at + " click " + button + "\nat " + std::to_string(t + 0.3) + " ad skip\nat " +
           std::to_string(t + 0.5) + " click AdCloseButton\n";
}

const char* const kRequestsRemoveAdsEnds[] = {"ad network: banner request",
                                              "ad network: interstitial request",
                                              "ad network: interstitial-show request"};

// ---- Double coins after a win ----------------------------------------------------------

struct DoubleCase {
    const char* name;
    const char* adSettings;
    const char* video;  // the script while the video is up
    int total;          // coins held after the video (level 1 pays 500)
};
class DoubleCoinsVideo : public RewardScripts, public ::testing::WithParamInterface<DoubleCase> {};

TEST_P(DoubleCoinsVideo, WinningLevelOneThenWatchingDoublesTheAwardOnce) {
    // Level 1 from the menu, driven by the autopilot and won by about 80 s; the interstitial that
    // comes up over the win panel is closed, then the double-coins video asked for.
    const GameRun r = Play(std::string("at 13 click PlayButton\nat 13.5 click GarageNextButton\n"
                                       "at 14 click RaceModeButton\nat 14.5 click Level1\n"
                                       "at 90 ad skip\nat 90.3 click AdCloseButton\n"
                                       "at 91 click DoubleCoinsButton\n") +
                               GetParam().video + "at 92.5 click DoubleCoinsButton\n",
                           94, GetParam().adSettings, "--autoplay");
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    ASSERT_EQ(r.prefs.at("LevelsCompleted"), "1") << r.run.out;
    EXPECT_EQ(r.prefs.at("TotalScore"), std::to_string(GetParam().total));
    const bool paid = GetParam().total == 1000;
    // Once paid the button goes; a video closed early leaves it for another try.
    EXPECT_EQ(r.Count("rewarded-show request"), paid ? 1 : 2) << r.run.out;
    EXPECT_TRUE(r.Has("panels", "WinPanel")) << r.ui["panels"].dump();
}
INSTANTIATE_TEST_SUITE_P(
    Race, DoubleCoinsVideo,
    ::testing::Values(DoubleCase{"Watched", "", "at 91.3 ad skip\nat 91.5 click AdCloseButton\n", 1000},
                      DoubleCase{"RewardSentTwice", R"({"units": {"*": {"rewards": 2}}})",
                                 "at 91.3 ad skip\nat 91.5 click AdCloseButton\n", 1000},
                      DoubleCase{"ClosedEarly", "", "at 91.5 click AdCloseButton\n", 500}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Free coins ---------------------------------------------------------------------------

struct CoinsCase {
    const char* name;
    const char* adSettings;  // the local network's answers ("" for the shipped ones)
    const char* script;
    int added;
};
class FreeCoinsVideo : public RewardScripts, public ::testing::WithParamInterface<CoinsCase> {};

constexpr const char* kWatched =
    "at 13 click FreeCoinsButton\nat 13.3 ad skip\nat 13.5 click AdCloseButton\n";

TEST_P(FreeCoinsVideo, AddsTwoHundredAndFiftyOnlyForAVideoWatchedToTheEnd) {
    StoreBefore({{"TotalScore", 1000}});
    const GameRun r = Play(GetParam().script, 17, GetParam().adSettings);
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    EXPECT_EQ(r.Count("rewarded-show request"), 1) << r.run.out;
    const int total = 1000 + GetParam().added;
    EXPECT_EQ(r.prefs.at("TotalScore"), std::to_string(total));
    EXPECT_EQ(r.Text("/TotalCoins"), std::to_string(total)) << r.ui["texts"].dump();
    // The slot is loaded again after the close, whatever was paid.
    const size_t closed = r.Nth("Rewarded ad closed.", 1);
    ASSERT_NE(closed, std::string::npos) << r.run.out;
    EXPECT_NE(r.run.out.find("Rewarded ad loaded.", closed), std::string::npos);
}
INSTANTIATE_TEST_SUITE_P(
    Menu, FreeCoinsVideo,
    ::testing::Values(CoinsCase{"Watched", "", kWatched, 250},
                      CoinsCase{"RewardSentTwice", R"({"units": {"*": {"rewards": 2}}})", kWatched, 250},
                      CoinsCase{"ClosedEarlyByThePlayer", "",
                                "at 13 click FreeCoinsButton\nat 13.5 click AdCloseButton\n", 0},
                      CoinsCase{"ClosedEarlyByTheNetwork", R"({"units": {"*": {"close": "early"}}})",
                                "at 13 click FreeCoinsButton\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Remove-ads offer ---------------------------------------------------------------------

// The exit prompt opened and closed five times from `t` on: the fifth opening asks for an
// interstitial, closed if it comes up.
std::string FiveExitPrompts(double t) {
    std::string s;
    auto at = [&](double dt, const std::string& what) {
        s += "at " + std::to_string(t + dt) + " " + what + "\n";
    };
    for (int i = 0; i < 5; ++i) {
        at(i, "click ExitButton");
        if (i == 4) {
            at(i + 0.3, "ad skip");
            at(i + 0.5, "click AdCloseButton");
        }
        at(i + 0.8, "click NoButton");
    }
    return s;
}

// Level 1 from the menu with two pauses (the second asks for an interstitial, closed if it comes
// up), then home to the menu, where the banner is shown again.
constexpr const char* kRaceWithTwoPauses =
    "at 13 click PlayButton\nat 13.5 click GarageNextButton\nat 14 click RaceModeButton\n"
    "at 14.5 click Level1\nat 27 key Escape\nat 27.5 click ResumeButton\nat 28 key Escape\n"
    "at 28.3 ad skip\nat 28.5 click AdCloseButton\nat 29 click HomeButton\n";

struct OfferCase {
    const char* name;
    int videos;
    bool complete;
};
class RemoveAdsVideos : public RewardScripts, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(RemoveAdsVideos, FiveStoreTheOfferHideTheButtonAndNoBannerOrInterstitialIsAskedForAfter) {
    const bool complete = GetParam().complete;
    // The interstitials and banners the run asks for from `from` on: none once the offer is
    // complete; the interstitial shown otherwise.
    auto expectFullScreenAds = [&](const GameRun& r, size_t from) {
        int requests = 0;
        for (const char* request : kRequestsRemoveAdsEnds) requests += r.Count(request, from);
        if (complete) {
            EXPECT_EQ(requests, 0) << r.run.out.substr(from);
        } else {
            EXPECT_GE(r.Count("ad network: interstitial-show request", from), 1) << r.run.out.substr(from);
        }
        EXPECT_EQ(r.Has("buttons", "RemoveAdsButton"), !complete) << r.ui["buttons"].dump();
        EXPECT_EQ(r.Has("panels", "AdBanner"), !complete) << r.ui["panels"].dump();
    };

    std::string script;
    for (int i = 0; i < GetParam().videos; ++i) script += WatchedVideo("RemoveAdsButton", 13 + 2 * i);
    const double after = 13 + 2 * GetParam().videos;
    const GameRun r = Play(script + FiveExitPrompts(after), after + 6);
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    EXPECT_EQ(r.prefs.at("AdCountForRemoveAd"), std::to_string(GetParam().videos));
    EXPECT_EQ(r.prefs.at("Removeads"), complete ? "1" : "0");
    if (!complete) {
        EXPECT_EQ(r.Text("/AdCounter"), std::to_string(5 - GetParam().videos));
    }
    const size_t last = r.Nth("rewarded-show request", GetParam().videos);
    ASSERT_NE(last, std::string::npos) << r.run.out;
    expectFullScreenAds(r, last);

    // The next start, a race with its pauses and back to the menu.
    const GameRun next = Play(kRaceWithTwoPauses, 31);
    ASSERT_EQ(next.run.status, 0) << next.run.out;
    EXPECT_EQ(next.ui["scene"], "Mainmenu") << next.run.out;
    EXPECT_EQ(next.Count("script: click HomeButton"), 1) << next.run.out;
    expectFullScreenAds(next, 0);
    EXPECT_EQ(next.prefs.at("Removeads"), complete ? "1" : "0");
}
INSTANTIATE_TEST_SUITE_P(Menu, RemoveAdsVideos,
                         ::testing::Values(OfferCase{"FourVideos", 4, false},
                                           OfferCase{"FiveVideos", 5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A kart unlocked by video -------------------------------------------------------------

struct KartCase {
    const char* name;
    const char* adSettings;
    const char* video;  // the script while the video is up
    bool unlocked;
};
class KartByVideo : public RewardScripts, public ::testing::WithParamInterface<KartCase> {};

TEST_P(KartByVideo, TheKartOnShowIsOwnedOnceAndTheUnlockCountRisesByOne) {
    // Karts 0 and 2 owned from before, one of them bought.
    StoreBefore({{"KartUnlocked", std::string("0,2,")}, {"KartsUnlocked", 1}, {"TotalScore", 300}});
    const GameRun r = Play(std::string("at 13 click PlayButton\nat 13.3 click NextButton\n"
                                       "at 13.6 click UnlockKartVideoADButton\n") +
                               GetParam().video +
                               // pressed again: gone once the kart is owned, another video if not
                               "at 15.2 click UnlockKartVideoADButton\n"
                               "at 15.6 click GarageNextButton\n",
                           16.5, GetParam().adSettings);
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    EXPECT_EQ(r.prefs.at("TotalScore"), "300");  // a video costs no coins
    if (GetParam().unlocked) {
        EXPECT_EQ(r.prefs.at("KartUnlocked"), "0,2,1,");
        EXPECT_EQ(r.prefs.at("KartsUnlocked"), "2");
        EXPECT_EQ(r.Count("garage: kart 1 unlocked by video"), 1) << r.run.out;
        EXPECT_EQ(r.Count("rewarded-show request"), 1);
        EXPECT_EQ(r.prefs.at("KartSelected"), "1");  // on to the races with it
        EXPECT_FALSE(r.Has("panels", "GaragePanel"));
    } else {
        EXPECT_EQ(r.prefs.at("KartUnlocked"), "0,2,");
        EXPECT_EQ(r.prefs.at("KartsUnlocked"), "1");
        EXPECT_EQ(r.Count("unlocked by video"), 0);
        // Still locked: the second press shows another video, and the garage stays up.
        EXPECT_EQ(r.Count("rewarded-show request"), 2);
        EXPECT_TRUE(r.Has("panels", "GaragePanel")) << r.ui["panels"].dump();
    }
}
INSTANTIATE_TEST_SUITE_P(
    Garage, KartByVideo,
    ::testing::Values(KartCase{"Watched", "", "at 13.9 ad skip\nat 14.1 click AdCloseButton\n", true},
                      KartCase{"RewardSentTwice", R"({"units": {"*": {"rewards": 2}}})",
                               "at 13.9 ad skip\nat 14.1 click AdCloseButton\n", true},
                      KartCase{"ClosedEarly", "", "at 14.1 click AdCloseButton\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
