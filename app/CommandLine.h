#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// What the command line asks for. Parsing never exits; the caller decides.
struct AppOptions {
    bool headless = false;
    bool autoplay = false;
    bool idle = false;
    bool fast = false;
    bool printPrefs = false;
    bool showFps = false;  // frame-time overlay from the start (F3 toggles it)
    bool help = false;
    std::optional<int> level;
    std::string mode = "race";  // race | battle
    std::optional<double> seconds;
    std::optional<long> frames;
    std::optional<uint64_t> randomSeed;
    std::string report;
    std::string screenshot;
    std::string dataDir;
    std::string contentDir;
    std::string logLevel = "info";
    // Device facts and the ad network stand-in's behaviour, for tests.
    std::optional<int> memoryMb;
    std::optional<std::string> deviceModel;
    std::string adNetwork;     // fill | no-fill | load-failure | show-failure | no-init
    std::string adSettings;    // JSON file of per-unit behaviour
    std::string consent;       // required | not-required | error: the consent service's answer
    std::optional<int> races;  // --autoplay through the menus: how many races (default 1)
    std::string script;        // timed input commands
    std::string dumpUi;        // what the screen shows, written at exit
    std::optional<std::pair<int, int>> window;  // the window's (or a headless run's screen) size
    bool deliverNotifications = false;
    bool printNotifications = false;
    std::string now;                      // ISO 8601; empty: the system clock
    std::optional<int> openNotification;  // the shown notification that opened the game
    // The 3D world's share of the window's resolution, 0.25..1. Unset: automatic, except that a
    // --screenshot run draws at full size so its pictures stay the same from run to run.
    std::optional<float> renderScale;
    bool renderScaleAutomatic = false;  // asked for by name ("auto")
};

struct ParseResult {
    bool ok = true;
    std::string error;  // set when !ok
};

ParseResult ParseCommandLine(int argc, const char* const* argv, AppOptions& out);
const char* UsageLine();
const char* HelpText();
