// The race scene headless: a whole race on every track with the computer driving the player's
// kart (how many seconds of race one wall-clock second simulates), and the mean cost of one frame
// of the running race with the usual six karts and with sixty.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>

#include "bench/BenchSupport.h"
#include "engine/Engine.h"
#include "engine/HeadlessRunner.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "frontend/MainmenuHandler.h"
#include "race/ContentLoader.h"
#include "race/GameManager.h"
#include "race/RaceOptions.h"
#include "race/RaceReport.h"
#include "scenes/GamePlayScene.h"
#include "scenes/RaceContent.h"
#include "vehicle/PlayerVehicle.h"

namespace {

// Counts heap allocations, so a benchmark can say how many one steady frame makes.
std::atomic<long long> g_allocations{0};
}  // namespace

// GCC takes the replaced operators for a mismatched pair; they are the global ones, matched.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

struct TrackRun {
    int level;
    int mode;  // 1 race, 2 battle
};
// One level per track: the racing circuits, then the battle arenas (raced for a fixed time).
constexpr TrackRun kTracks[] = {{1, 1}, {3, 1}, {6, 1}, {9, 1}, {12, 1}, {15, 1}, {18, 1}, {31, 2}, {32, 2}};
constexpr double kBattleSeconds = 60.0;

void StartRace(int level, int mode, std::shared_ptr<RaceContent> content) {
    MainmenuHandler::levelSelected = level;
    MainmenuHandler::Mode = mode;
    MainmenuHandler::Publish(mode);
    RegisterGamePlayScene(std::move(content));
    tw::SceneManager::LoadSceneNow("GamePlay");
}

void BM_FullRace(benchmark::State& state) {
    const TrackRun run = kTracks[state.range(0)];
    double simulated = 0.0, wall = 0.0;
    for (auto _ : state) {
        FreshProcess();
        auto content = RaceContent::Load(kContent);
        const LevelSelectionData& level = content->gameData->levelSelectionData[run.level - 1];
        state.SetLabel(CountryName(level.country));
        StartRace(run.level, run.mode, content);
        tw::HeadlessRunner runner;
        const auto start = std::chrono::steady_clock::now();
        if (run.mode == 1)
            runner.StepUntil([] { return RaceReport::RaceOver(); }, 60L * 60 * 20);
        else
            runner.StepUntil([] { return tw::Time::timeSinceLevelLoad >= kBattleSeconds; }, 60L * 60 * 20);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += tw::Time::timeSinceLevelLoad;
    }
    state.counters["race_s"] = simulated / static_cast<double>(state.iterations());
    state.counters["sim_s_per_wall_s"] = simulated / wall;
    tw::Engine::Reset();
}
BENCHMARK(BM_FullRace)
    ->DenseRange(0, static_cast<int>(std::size(kTracks)) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Spawn places walked back along the centre line from the start, two abreast.
std::vector<TrackSpawnPoint> GridBehindTheLine(const TrackData& track, int count) {
    std::vector<TrackSpawnPoint> grid;
    const auto& line = track.centerLine;
    int segment = static_cast<int>(line.size()) - 1;
    glm::vec2 at = line[0];
    float wanted = 6.0f;
    while (static_cast<int>(grid.size()) < count && segment >= 0) {
        const glm::vec2 to = line[segment];
        const float length = glm::distance(at, to);
        if (length < wanted) {
            wanted -= length;
            at = to;
            --segment;
            continue;
        }
        at += (to - at) * (wanted / length);
        const glm::vec2 forward = glm::normalize(line[(segment + 1) % line.size()] - to);
        const glm::vec2 side(forward.y, -forward.x);
        for (float offset : {-2.5f, 2.5f})
            if (static_cast<int>(grid.size()) < count)
                grid.push_back({at + side * offset, HeadingOf(forward)});
        wanted = 4.0f;
    }
    return grid;
}

void BM_RaceFrame(benchmark::State& state) {
    const int karts = static_cast<int>(state.range(0));
    FreshProcess();
    auto content = RaceContent::Load(kContent);
    // Enough laps that nobody finishes while the frames are timed.
    content->gameData->levelSelectionData[0].totalLaps = 100;
    if (karts > 6) {
        auto track = std::make_shared<TrackData>(ContentLoader::LoadTrack(kContent, CountryNames::INDIA));
        track->spawnPoints = GridBehindTheLine(*track, karts);
        content->track = [track](CountryNames) { return std::shared_ptr<const TrackData>(track); };
        content->computerKarts = karts - 1;
    }
    StartRace(1, 1, content);
    tw::HeadlessRunner runner;
    runner.StepSeconds(10.0);  // past the start: everyone is driving
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        runner.StepFrame();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["karts"] = static_cast<double>(GameManager::Live()->allCars->size());
    tw::Engine::Reset();
}
BENCHMARK(BM_RaceFrame)->Arg(6)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
