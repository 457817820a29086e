// A headless game's whole process, from its start to one frame and its exit, as a script or a
// player's launcher would run it: `tarnwheel --headless --frames 1`. Each run is a new process on
// the benchmark's own cores (run it under taskset to choose them), so shared-library loading, the
// content check, opening the stores and the teardown are all in the figure.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

namespace {

namespace fs = std::filesystem;

// One run of the game, in seconds; negative when it did not exit with status 0.
double RunOnce(const std::string& dataDir) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, 1);
            dup2(quiet, 2);
        }
        execl(TW_BINARY, TW_BINARY, "--headless", "--frames", "1", "--seed", "1", "--log-level", "error",
              "--content-dir", kContent, "--data-dir", dataDir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(benchmark::State& state, std::vector<double> seconds, const char* what) {
    if (seconds.empty()) return;
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    state.counters["median_ms"] = median * 1e3;
    state.counters["best_ms"] = seconds.front() * 1e3;
    state.counters["worst_ms"] = seconds.back() * 1e3;
    std::printf("%s: median %.1f ms, range %.1f-%.1f ms over %zu runs\n", what, median * 1e3,
                seconds.front() * 1e3, seconds.back() * 1e3, seconds.size());
}

// Times whole starts into one data directory: kept from run to run (one untimed run fills it
// first), or emptied before each run as on the first start of an install, where the stores are
// created and the content is checked in full.
void TimeStarts(benchmark::State& state, bool newInstallEachRun, const char* stem, const char* what) {
    const fs::path dataDir = fs::temp_directory_path() / (stem + std::to_string(getpid()));
    fs::remove_all(dataDir);
    if (!newInstallEachRun && RunOnce(dataDir.string()) < 0) {
        state.SkipWithError("the game did not run");
        return;
    }
    std::vector<double> seconds;
    for (auto _ : state) {
        if (newInstallEachRun) {
            state.PauseTiming();
            fs::remove_all(dataDir);
            state.ResumeTiming();
        }
        const double s = RunOnce(dataDir.string());
        if (s < 0) {
            state.SkipWithError("the game did not run");
            break;
        }
        seconds.push_back(s);
    }
    fs::remove_all(dataDir);
    Report(state, seconds, what);
}

void BM_HeadlessFirstFrame(benchmark::State& state) {
    TimeStarts(state, false, "tw-bench-start-", "headless start to one frame and exit, data directory kept");
}
BENCHMARK(BM_HeadlessFirstFrame)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeadlessFirstFrameNewInstall(benchmark::State& state) {
    TimeStarts(state, true, "tw-bench-install-", "headless start to one frame and exit, new data directory");
}
BENCHMARK(BM_HeadlessFirstFrameNewInstall)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
