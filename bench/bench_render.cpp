// The race as a player sees it: a fixed ten-second stretch of a running race (from 20 s in, the
// computer driving the player's kart) drawn at 1280 x 720 into an offscreen GL window, on every
// circuit and one arena. Reports frames per second, the mean frame time split into game logic
// and rendering (the renderer's work up to glFinish, so the rasteriser's time counts), the
// median, 99th percentile and worst frame, and where the process's memory goes. A second
// benchmark times the game itself from process start to its first drawn race frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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

// Resident and peak resident memory of this process, and the heap in use, in MB: the blocks
// carved from the heap and the big ones given pages of their own (see Window::Create).
struct MemoryNow {
    double rss = 0, peak = 0, heap = 0;
};
MemoryNow Memory() {
    MemoryNow m;
    std::ifstream status("/proc/self/status");
    std::string key;
    double kb = 0;
    while (status >> key) {
        if (key == "VmRSS:" && status >> kb) m.rss = kb / 1024.0;
        if (key == "VmHWM:" && status >> kb) m.peak = kb / 1024.0;
    }
    const struct mallinfo2 heap = mallinfo2();
    m.heap = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
    return m;
}

double Megabytes(std::size_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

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
        scaleSum += inner_.LastFrame().renderScale;
        scales.push_back(inner_.LastFrame().renderScale);
    }
    bool SaveScreenshot(const std::string& path) override { return inner_.SaveScreenshot(path); }
    double seconds = 0.0;
    long triangles = 0;
    long drawCalls = 0;
    long uiBatches = 0;
    double scaleSum = 0.0;      // the 3D world's render scale, summed over frames
    std::vector<float> scales;  // and each frame's own

  private:
    tw::SceneRenderer& inner_;
};

double Percentile(std::vector<double> sorted, double p) {
    if (sorted.empty()) return 0.0;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t i =
        std::min(sorted.size() - 1, static_cast<std::size_t>(p * static_cast<double>(sorted.size())));
    return sorted[i];
}

void BM_RaceFrame720p(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const TrackRun run = kTracks[state.range(0)];
    const MemoryNow atStart = Memory();
    tw::WindowDesc desc;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.hidden = true;
    desc.offscreen = true;
    desc.vsync = false;
    desc.depthBuffer = false;  // as the game opens it
    std::string error;
    auto window = tw::Window::Create(desc, &error);
    if (!window) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    const MemoryNow withWindow = Memory();
    double frames = 0, wall = 0, render = 0;
    long triangles = 0, drawCalls = 0, uiBatches = 0;
    double scaleSum = 0.0;
    std::vector<double> frameMs;
    std::string country;
    MemoryNow withRace, afterFirstFrame, atEnd;
    tw::SceneRenderer::MemoryUse held;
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
        withRace = Memory();

        tw::SceneRenderer scene(*window);
        // TW_BENCH_RENDER_SCALE: a fraction, or "auto"; full size when unset.
        if (const char* scale = std::getenv("TW_BENCH_RENDER_SCALE")) {
            if (std::string(scale) == "auto")
                scene.Scale().SetAutomatic();
            else
                scene.Scale().SetFixed(std::strtof(scale, nullptr));
        }
        TimedRenderer timed(scene);
        tw::Engine::SetRenderer(&timed);
        frameMs.clear();
        frameMs.reserve(kMeasuredFrames);
        const auto start = std::chrono::steady_clock::now();
        auto last = start;
        for (int i = 0; i < kMeasuredFrames; ++i) {
            runner.StepFrame();
            const auto now = std::chrono::steady_clock::now();
            frameMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            if (i == 0) afterFirstFrame = Memory();
        }
        wall += std::chrono::duration<double>(last - start).count();
        atEnd = Memory();
        held = scene.Memory();
        // TW_BENCH_FRAME_LOG: a directory that gets each frame's time and render scale, one line a
        // frame, to see which frames are the slow ones.
        if (const char* dir = std::getenv("TW_BENCH_FRAME_LOG")) {
            std::ofstream log(std::string(dir) + "/" + country + ".txt");
            for (std::size_t f = 0; f < frameMs.size(); ++f)
                log << f << ' ' << frameMs[f] << ' ' << (f < timed.scales.size() ? timed.scales[f] : 0.0f)
                    << '\n';
        }
        if (const char* dir = std::getenv("TW_BENCH_SCREENSHOTS"))
            scene.SaveScreenshot(std::string(dir) + "/" + country + ".png");
        tw::Engine::SetRenderer(nullptr);
        frames += kMeasuredFrames;
        render += timed.seconds;
        triangles += timed.triangles;
        drawCalls += timed.drawCalls;
        uiBatches += timed.uiBatches;
        scaleSum += timed.scaleSum;
    }
    tw::Engine::Reset();
    const double logicMs = (wall - render) / frames * 1000.0, renderMs = render / frames * 1000.0;
    // The first frame builds the meshes, pictures and shaders; the steady figures leave it out.
    std::vector<double> steady(frameMs.begin() + (frameMs.empty() ? 0 : 1), frameMs.end());
    const double median = Percentile(steady, 0.5), p99 = Percentile(steady, 0.99);
    const double worst = steady.empty() ? 0.0 : *std::max_element(steady.begin(), steady.end());
    state.counters["fps"] = frames / wall;
    state.counters["logic_ms"] = logicMs;
    state.counters["render_ms"] = renderMs;
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["worst_ms"] = worst;
    state.counters["first_ms"] = frameMs.empty() ? 0.0 : frameMs.front();
    state.counters["peak_rss_mb"] = atEnd.peak;
    state.counters["triangles"] = static_cast<double>(triangles) / frames;
    state.counters["draws"] = static_cast<double>(drawCalls) / frames;
    state.counters["ui_batches"] = static_cast<double>(uiBatches) / frames;
    state.counters["render_scale"] = scaleSum / frames;
    std::printf(
        "%-16s %6.1f fps  frame %.2f ms = logic %.2f ms + rendering %.2f ms  (%.0f triangles, %.0f draws, "
        "%.0f UI batches)\n",
        country.c_str(), frames / wall, wall / frames * 1000.0, logicMs, renderMs,
        static_cast<double>(triangles) / frames, static_cast<double>(drawCalls) / frames,
        static_cast<double>(uiBatches) / frames);
    std::printf("%-16s frames: median %.2f ms, 99th percentile %.2f ms, worst %.2f ms; the first %.2f ms\n",
                "", median, p99, worst, frameMs.empty() ? 0.0 : frameMs.front());
    std::printf(
        "%-16s memory (MB, resident / heap in use): at start %.1f / %.1f; with the GL window %.1f / %.1f; "
        "with the race %.1f / %.1f; after the first drawn frame %.1f / %.1f; at the end %.1f / %.1f; "
        "peak %.1f\n",
        "", atStart.rss, atStart.heap, withWindow.rss, withWindow.heap, withRace.rss, withRace.heap,
        afterFirstFrame.rss, afterFirstFrame.heap, atEnd.rss, atEnd.heap, atEnd.peak);
    std::printf(
        "%-16s renderer holds (MB): meshes %.1f on the GPU (and the scene its own copies, %.1f), "
        "picture atlases %.1f CPU + %.1f GPU, own textures %.1f, render targets %.1f, font %.1f CPU + %.1f "
        "GPU\n",
        "", Megabytes(held.meshBytes), Megabytes(held.meshCpuBytes), Megabytes(held.atlasCpuBytes),
        Megabytes(held.atlasGpuBytes), Megabytes(held.textureBytes), Megabytes(held.targetBytes),
        Megabytes(held.fontCpuBytes), Megabytes(held.fontGpuBytes));
}
BENCHMARK(BM_RaceFrame720p)
    ->DenseRange(0, static_cast<int>(std::size(kTracks)) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole game, windowed on the offscreen driver: from process start to the end of a run that
// draws one race frame, which bounds the time to the first frame from above.
void BM_WindowedFirstFrame(benchmark::State& state) {
    const std::string dataDir =
        std::filesystem::temp_directory_path() / ("tw-bench-first-" + std::to_string(getpid()));
    std::filesystem::create_directories(dataDir);
    std::vector<double> seconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, 1);
                dup2(quiet, 2);
            }
            execl(TW_BINARY, TW_BINARY, "--level", "1", "--frames", "1", "--seed", "1", "--data-dir",
                  dataDir.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game did not run");
            break;
        }
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::filesystem::remove_all(dataDir);
    if (seconds.empty()) return;
    state.counters["median_s"] = Percentile(seconds, 0.5);
    std::printf(
        "windowed race, process start to one drawn frame and exit: median %.3f s, best %.3f s over %zu "
        "runs\n",
        Percentile(seconds, 0.5), *std::min_element(seconds.begin(), seconds.end()), seconds.size());
}
BENCHMARK(BM_WindowedFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
