#include "app/GameApp.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>

#include "ads/AdObjects.h"
#include "ads/GoogleAdMobController.h"
#include "analytics/AnalyticsObject.h"
#include "analytics/AnalyticsRun.h"
#include "app/DesktopRunner.h"
#include "app/GameScenes.h"
#include "app/InputScript.h"
#include "app/LeakCheck.h"
#include "app/MenuAutopilot.h"
#include "app/UiDump.h"
#include "engine/AudioBackend.h"
#include "engine/DataDir.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/HeadlessRunner.h"
#include "engine/Log.h"
#include "engine/MixerAudioBackend.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/gfx/Window.h"
#include "engine/render/SceneRenderer.h"
#include "engine/ui/FrameTimeOverlay.h"
#include "frontend/MainmenuHandler.h"
#include "localisation/LocalisationContent.h"
#include "notifications/NotificationRun.h"
#include "notifications/NotificationsObject.h"
#include "race/ContentLoader.h"
#include "race/GameManager.h"
#include "race/RaceOptions.h"
#include "race/RaceReport.h"
#include "scenes/GamePlayScene.h"
#include "scenes/RaceContent.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/Consent.h"
#include "sdk/notifications/NotificationService.h"

namespace fs = std::filesystem;

namespace {

std::string ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

bool HasContent(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "levels.json", ec);
}

// A race that never ends (a stuck kart, a frozen clock) must not hang an automated run.
constexpr double kRaceRealTimeLimit = 3600.0;

// A game played through the menus gets this long per race.
constexpr double kMenuRaceRealTimeLimit = 1200.0;

struct StopRule {
    std::optional<double> seconds;
    std::optional<long> frames;
    bool untilRaceOver = false;
    const MenuAutopilot* autopilot = nullptr;  // until its races are done
    int races = 1;
    bool Reached(long frames_run) const {
        if (frames && frames_run >= *frames) return true;
        if (seconds && tw::Time::time + 1e-9 >= *seconds) return true;
        if (untilRaceOver && (RaceReport::RaceOver() || tw::Time::unscaledTime >= kRaceRealTimeLimit))
            return true;
        if (autopilot && (autopilot->done() || tw::Time::unscaledTime >= kMenuRaceRealTimeLimit * races))
            return true;
        return false;
    }
};

// Device facts and the ad network stand-in as the options ask; a bad settings file is reported
// and the stand-in keeps its defaults.
void ConfigureAdNetwork(const AppOptions& o, uint64_t seed) {
    if (o.memoryMb) tw::Device::OverrideMemory(*o.memoryMb);
    if (o.deviceModel) tw::Device::OverrideModel(*o.deviceModel);
    // A headless run has no window: its screens are laid out for the size asked for.
    if (o.window && o.headless) tw::Device::SetScreenSize(o.window->first, o.window->second);
    sdk::ads::AdNetworkSettings settings;
    if (!o.adSettings.empty())
        if (auto error = sdk::ads::AdNetworkSettings::ApplyFile(o.adSettings, settings))
            tw::Log::Error("Ad settings ignored: " + *error);
    if (!o.adNetwork.empty()) sdk::ads::AdNetworkSettings::ApplyMode(o.adNetwork, settings);
    if (!o.consent.empty()) settings.consent = o.consent;
    sdk::ads::AdNetwork::Configure(settings);
    sdk::ads::AdNetwork::Seed(seed);
}

// The start-up scene normally carries the ad objects; a run that starts elsewhere gets them here.
void EnsureAdObjects(const std::string& contentDir) {
    if (GoogleAdMobController::Instance) return;
    if (tw::Scene* scene = tw::SceneManager::ActiveScene())
        CreateAdObjects(*scene, ContentLoader::LoadSettings(contentDir));
}

// What runs between frames besides the game: the input script and the autoplay through the menus.
struct FrameDrivers {
    InputScript* script = nullptr;
    MenuAutopilot* autopilot = nullptr;
    void Before() const {
        if (script) script->BeforeFrame(tw::Time::unscaledTime);
    }
    void After() const {
        if (autopilot) autopilot->AfterFrame();
        // What was scheduled up to the end of the first frame is stored in one go (see below).
        sdk::NotificationService::EndBatch();
    }
};

bool WriteReportLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::trunc);
    if (!out) return false;
    for (const std::string& line : lines) out << line << "\n";
    return static_cast<bool>(out);
}

bool WriteReport(const std::string& path) {
    std::ofstream out(path, std::ios::trunc);
    if (!out) return false;
    out << RaceReport::Build().dump(2) << "\n";
    return static_cast<bool>(out);
}

int RunHeadless(const AppOptions& o, const StopRule& stop, const FrameDrivers& drivers) {
    tw::HeadlessRunner runner;
    const auto frameDuration = std::chrono::duration<double>(runner.frameTime());
    auto next = std::chrono::steady_clock::now();
    const auto done = [&] { return stop.Reached(runner.framesRun()) || tw::Device::quitRequested(); };
    while (!done()) {
        drivers.Before();
        runner.StepFrame();
        drivers.After();
        // Real-time pacing waits out the rest of a frame only when another one follows.
        if (!o.fast && !done()) {
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameDuration);
            std::this_thread::sleep_until(next);
        }
    }
    return 0;
}

// The game's window and what draws into it; empty when no window could be opened.
struct Display {
    std::unique_ptr<tw::Window> window;
    std::unique_ptr<tw::SceneRenderer> renderer;
};

Display OpenDisplay(const std::string& contentDir, const std::optional<std::pair<int, int>>& size) {
    Display d;
    tw::WindowDesc desc;
    if (size) std::tie(desc.width, desc.height) = *size;
    desc.depthBuffer = false;  // the scene renderer draws its world offscreen
    std::string error;
    d.window = tw::Window::Create(desc, &error);
    if (!d.window) {
        std::fprintf(stderr, "tarnwheel: cannot open the game window (%s); --headless runs without one\n",
                     error.c_str());
        return d;
    }
    KeepLoadedLibrariesForLeakReports();
    d.renderer = std::make_unique<tw::SceneRenderer>(*d.window);
    d.renderer->SetSpriteDirectory((fs::path(contentDir) / "sprites").string());
    const glm::ivec2 drawable = d.window->DrawableSize();
    tw::Device::SetScreenSize(drawable.x, drawable.y);
    tw::Engine::SetRenderer(d.renderer.get());
    return d;
}

// Keys that stand for on-screen buttons: the first of the named buttons that can be pressed.
const std::pair<tw::KeyCode, std::vector<std::string>> kKeyButtons[] = {
    {tw::KeyCode::C, {"CameraButton"}},
    // The back key resumes a paused race, or pauses a running one.
    {tw::KeyCode::Escape, {"ResumeButton", "PauseButton"}},
};

int RunDesktop(const AppOptions& o, const StopRule& stop, Display& display, const FrameDrivers& drivers) {
    if (o.renderScale)
        display.renderer->Scale().SetFixed(*o.renderScale);
    else if (o.renderScaleAutomatic || o.screenshot.empty())
        display.renderer->Scale().SetAutomatic();
    DesktopRunner runner(*display.window, *display.renderer);
    for (const auto& [key, buttons] : kKeyButtons) runner.BindKeyToButtons(key, buttons);
    StopRule windowStop = stop;
    windowStop.untilRaceOver = false;  // a player closes the window when done
    drivers.Before();
    runner.Run([&](long frames) {
        drivers.After();
        if (windowStop.Reached(frames)) return true;
        drivers.Before();
        return false;
    });
    int status = 0;
    if (!o.screenshot.empty() && !display.renderer->SaveScreenshot(o.screenshot)) {
        std::fprintf(stderr, "tarnwheel: cannot save the screenshot to %s\n", o.screenshot.c_str());
        status = 1;
    }
    tw::Engine::SetRenderer(nullptr);
    return status;
}

}  // namespace

std::string ResolveContentDir(const std::string& option) {
    if (!option.empty()) return option;
    if (const char* env = std::getenv("TARNWHEEL_CONTENT_DIR"); env && *env) return env;
    const fs::path exeDir = ExecutableDir();
    for (const fs::path& candidate :
         {exeDir / "content", exeDir / ".." / "content", fs::path(TW_SOURCE_DIR) / "content"})
        if (HasContent(candidate)) return fs::weakly_canonical(candidate).string();
    return (fs::path(TW_SOURCE_DIR) / "content").string();
}

int RunGame(const AppOptions& o) {
    tw::Log::SetMinLevel(o.logLevel == "error" ? tw::LogLevel::Error : tw::LogLevel::Info);
    const uint64_t seed = o.randomSeed.value_or(
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    tw::Random::InitState(seed);
    ConfigureAdNetwork(o, seed);

    // A data directory that cannot be written still lets the game play on what it holds; the
    // store says so in its own error line.
    const std::string dataDir = tw::DataDir::Resolve(o.dataDir);
    tw::PlayerPrefs::Open(dataDir);
    sdk::ads::ConsentInformation::SetStorageDirectory(dataDir);
    if (o.printPrefs) {
        for (const std::string& line : tw::PlayerPrefs::DescribeAll()) std::printf("%s\n", line.c_str());
        tw::PlayerPrefs::Close();
        return 0;
    }

    std::string nowError;
    if (!NotificationRun::Begin(dataDir, o.now, &nowError)) {
        std::fprintf(stderr, "tarnwheel: %s\n", nowError.c_str());
        tw::PlayerPrefs::Close();
        return 2;
    }
    struct NotificationsEnd {
        ~NotificationsEnd() { NotificationRun::End(); }
    } notificationsEnd;
    if (o.deliverNotifications || o.printNotifications) {
        if (o.deliverNotifications) NotificationRun::DeliverDue(stdout);
        if (o.printNotifications) NotificationRun::PrintPending(stdout);
        tw::PlayerPrefs::Close();
        return 0;
    }
    if (o.openNotification) NotificationRun::OpenedFrom(*o.openNotification);
    NotificationRun::StartDelivering();
    // The scene's build and its first frame register channels and schedule every reminder: one
    // transaction for all of it, committed when that frame is done.
    sdk::NotificationService::BeginBatch();

    AnalyticsRun::Begin(dataDir);
    struct AnalyticsEnd {
        ~AnalyticsEnd() { AnalyticsRun::End(); }
    } analyticsEnd;

    const std::string contentDir = ResolveContentDir(o.contentDir);
    try {
        tw::Log::Info("content: " + contentDir);
        // A pass is remembered in the data directory: unchanged files are not checked again.
        ContentLoader::CheckAll(contentDir, (fs::path(dataDir) / "content-check").string());
        LocalisationContent::Load(contentDir);
    } catch (const ContentError& e) {
        std::fprintf(stderr, "tarnwheel: bad content: %s\n", e.what());
        tw::PlayerPrefs::Close();
        return 2;
    }

    if (o.headless && !o.screenshot.empty())
        tw::Log::Error("--screenshot needs the window; this headless run saves none");
    // Headless runs never open a device; their clips keep their real lengths (sounds end when
    // they would have) without being synthesised.
    tw::AudioBackend::Install(std::make_unique<tw::MixerAudioBackend>(!o.headless));
    RaceOptions::contentDir = contentDir;
    RaceOptions::autoplay = o.autoplay;
    RaceOptions::idle = o.idle;
    RaceOptions::headless = o.headless;
    RegisterGameScenes();

    std::optional<InputScript> script;
    if (!o.script.empty()) {
        std::string scriptError;
        script = InputScript::Load(o.script, scriptError);
        if (!script) {
            std::fprintf(stderr, "tarnwheel: --script: %s\n", scriptError.c_str());
            tw::PlayerPrefs::Close();
            return 2;
        }
        for (const auto& [key, buttons] : kKeyButtons) script->BindKey(key, buttons);
    }
    // --autoplay without a level plays the game from the splash, through the menus; with a script,
    // the script presses the buttons and --autoplay only drives the kart.
    std::optional<MenuAutopilot> autopilot;
    if (o.autoplay && !o.level && !script) autopilot.emplace(o.races.value_or(1));
    FrameDrivers drivers{script ? &*script : nullptr, autopilot ? &*autopilot : nullptr};

    StopRule stop{o.seconds, o.frames};
    if (autopilot) {
        stop.autopilot = &*autopilot;
        stop.races = o.races.value_or(1);
    }
    Display display;
    if (o.level) {
        // Straight into a race, with the values the menu would have left behind.
        const auto levels = ContentLoader::LoadLevels(contentDir);
        const int count = static_cast<int>(levels.levelSelectionData.size());
        const bool battle = o.mode == "battle";
        if (*o.level < 1 || *o.level > count) {
            std::fprintf(stderr, "tarnwheel: --level %d is not a level (1 to %d)\n", *o.level, count);
            tw::PlayerPrefs::Close();
            return 2;
        }
        // The last three records are the arenas, raced only as battles; the others only as races
        // (an arena has no finish to reach, and a race on one would store its level as won).
        const bool arena = *o.level > count - 3;
        if (battle != arena) {
            if (battle) {
                std::fprintf(
                    stderr,
                    "tarnwheel: --mode battle needs an arena level (%d to %d); level %d is a racing level\n",
                    count - 2, count, *o.level);
            } else {
                std::fprintf(stderr,
                             "tarnwheel: level %d is a battle arena: start it with --mode battle "
                             "(racing levels are 1 to %d)\n",
                             *o.level, count - 3);
            }
            tw::PlayerPrefs::Close();
            return 2;
        }
        if (!o.headless && !(display = OpenDisplay(contentDir, o.window)).window) {
            tw::PlayerPrefs::Close();
            return 1;
        }
        MainmenuHandler::levelSelected = *o.level;
        MainmenuHandler::Mode = battle ? 2 : 1;
        MainmenuHandler::Publish(battle ? 2 : 1);  // with the menu's flag pictures
        tw::SceneManager::LoadSceneNow("GamePlay");
        // The splash is skipped: its surviving analytics object comes with the race instead.
        if (tw::Scene* scene = tw::SceneManager::ActiveScene()) {
            AnalyticsObject::Create(*scene);
            NotificationsObject::Create(*scene, contentDir);
        }
        stop.untilRaceOver = true;
    } else {
        if (!o.headless && !(display = OpenDisplay(contentDir, o.window)).window) {
            tw::PlayerPrefs::Close();
            return 1;
        }
        tw::SceneManager::LoadSceneNow("Splash");
    }

    if (tw::Scene* scene = tw::SceneManager::ActiveScene()) tw::FrameTimeOverlay::Create(*scene, o.showFps);
    EnsureAdObjects(contentDir);
    int status = o.headless ? RunHeadless(o, stop, drivers) : RunDesktop(o, stop, display, drivers);
    if (o.headless && GameManager::raceCouldNotStart) status = 1;
    if (o.headless && o.level && !RaceReport::RaceOver()) {
        if (!o.seconds && !o.frames) {
            tw::Log::Error("The race did not end within " +
                           std::to_string(static_cast<int>(kRaceRealTimeLimit)) + " s");
            status = 1;
        }
    }
    if (!o.report.empty() && o.level) {
        if (!WriteReport(o.report)) {
            std::fprintf(stderr, "tarnwheel: cannot write the report to %s\n", o.report.c_str());
            status = 1;
        }
    }
    if (autopilot) {
        const bool limited = o.seconds || o.frames;
        if (!autopilot->done() && !limited && !tw::Device::quitRequested()) {
            tw::Log::Error("Autoplay played " + std::to_string(autopilot->reports().size()) + " of " +
                           std::to_string(o.races.value_or(1)) + " races in the time allowed");
            status = 1;
        }
        if (!o.report.empty() && !WriteReportLines(o.report, autopilot->reports())) {
            std::fprintf(stderr, "tarnwheel: cannot write the report to %s\n", o.report.c_str());
            status = 1;
        }
    }
    if (!o.dumpUi.empty() && !UiDump::Write(o.dumpUi)) {
        std::fprintf(stderr, "tarnwheel: cannot write the screen description to %s\n", o.dumpUi.c_str());
        status = 1;
    }
    tw::Engine::SetRenderer(nullptr);
    // The player leaves the game: what is kept for an absent player is scheduled now, every
    // reminder in one transaction.
    sdk::NotificationService::BeginBatch();
    tw::Engine::SetFocus(false);
    sdk::NotificationService::EndBatch();
    AnalyticsRun::End();
    tw::SceneManager::Reset();  // the scenes' teardown may still store progress
    // A headless run is an automated one: progress that could not be stored is a failed run.
    if (!tw::PlayerPrefs::Save() && tw::PlayerPrefs::UnsavedChanges() > 0 && o.headless) status = 1;
    tw::Engine::Reset();  // closes the store too
    return status;
}
