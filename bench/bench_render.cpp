// The race as a player sees it: a fixed ten-second stretch of a running race (from 20 s in, the
// computer driving the player's kart) drawn at 1280 x 720 into an offscreen GL window, on every
// circuit and one arena. Reports frames per second and the mean frame time split into game logic
// and rendering (the renderer's work up to glFinish, so the rasteriser's time counts).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/HeadlessRunner.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/gfx/Window.h"
#include "engine/render/SceneRenderer.h"
#include "frontend/MainmenuHandler.h"
#include "race/GameManager.h"
#include "race/RaceOptions.h"
#include "race/RaceReport.h"
#include "scenes/GamePlayScene.h"
#include "scenes/RaceContent.h"
#include "vehicle/PlayerVehicle.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr double kWarmUpSeconds = 20.0;
constexpr int kMeasuredFrames = 600;  // ten seconds at 60 frames a second

struct TrackRun {
    int level;
    int mode;  // 1 race, 2 battle
};
constexpr TrackRun kTracks[] = {{1, 1}, {3, 1}, {6, 1}, {9, 1}, {12, 1}, {15, 1}, {18, 1}, {31, 2}};

// Times the drawing of each frame, up to the moment GL has finished it.
class TimedRenderer : public tw::Renderer {
  public:
    explicit TimedRenderer(tw::SceneRenderer& inner) : inner_(inner) {}
    void RenderFrame(tw::Scene& scene) override {
        const auto start = std::chrono::steady_clock::now();
        inner_.RenderFrame(scene);
        inner_.Finish();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        triangles += inner_.LastFrame().triangles;
        drawCalls += inner_.LastFrame().drawCalls;
        uiBatches += inner_.LastFrame().uiBatches;
    }
    bool SaveScreenshot(const std::string& path) override { return inner_.SaveScreenshot(path); }
    double seconds = 0.0;
    long triangles = 0;
    long drawCalls = 0;
    long uiBatches = 0;

  private:
    tw::SceneRenderer& inner_;
};

void BM_RaceFrame720p(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const TrackRun run = kTracks[state.range(0)];
    tw::WindowDesc desc;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.hidden = true;
    desc.offscreen = true;
    desc.vsync = false;
    std::string error;
    auto window = tw::Window::Create(desc, &error);
    if (!window) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    double frames = 0, wall = 0, render = 0;
    long triangles = 0, drawCalls = 0, uiBatches = 0;
    std::string country;
    for (auto _ : state) {
        FreshProcess();
        tw::Device::SetScreenSize(kWidth, kHeight);
        auto content = RaceContent::Load(kContent);
        country = CountryName(content->gameData->levelSelectionData[run.level - 1].country);
        state.SetLabel(country);
        MainmenuHandler::levelSelected = run.level;
        MainmenuHandler::Mode = run.mode;
        // The flag pictures a menu leaves behind, as the command line sets them.
        MainmenuHandler::Publish(run.mode).FlagsSPrites = {
            "Flag_INDIA", "Flag_THAILAND", "Flag_UAE", "Flag_SOUTHKOREA", "Flag_BRAZIL",
            "Flag_US",    "Flag_07",       "Flag_08",  "Flag_09",         "Flag_10",
            "Flag_11",    "Flag_12",       "Flag_13",  "Flag_14"};
        RegisterGamePlayScene(content);
        tw::SceneManager::LoadSceneNow("GamePlay");
        tw::HeadlessRunner runner;
        runner.StepSeconds(kWarmUpSeconds);

        tw::SceneRenderer scene(*window);
        TimedRenderer timed(scene);
        tw::Engine::SetRenderer(&timed);
        const auto start = std::chrono::steady_clock::now();
        runner.StepFrames(kMeasuredFrames);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        tw::Engine::SetRenderer(nullptr);
        frames += kMeasuredFrames;
        render += timed.seconds;
        triangles += timed.triangles;
        drawCalls += timed.drawCalls;
        uiBatches += timed.uiBatches;
    }
    tw::Engine::Reset();
    const double logicMs = (wall - render) / frames * 1000.0, renderMs = render / frames * 1000.0;
    state.counters["fps"] = frames / wall;
    state.counters["logic_ms"] = logicMs;
    state.counters["render_ms"] = renderMs;
    state.counters["triangles"] = static_cast<double>(triangles) / frames;
    state.counters["draws"] = static_cast<double>(drawCalls) / frames;
    state.counters["ui_batches"] = static_cast<double>(uiBatches) / frames;
    std::printf(
        "%-16s %6.1f fps  frame %.2f ms = logic %.2f ms + rendering %.2f ms  (%.0f triangles, %.0f draws, "
        "%.0f UI batches)\n",
        country.c_str(), frames / wall, wall / frames * 1000.0, logicMs, renderMs,
        static_cast<double>(triangles) / frames, static_cast<double>(drawCalls) / frames,
        static_cast<double>(uiBatches) / frames);
}
BENCHMARK(BM_RaceFrame720p)
    ->DenseRange(0, static_cast<int>(std::size(kTracks)) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
