// A clean game process with the analytics stand-in writing into a fresh data directory.
#pragma once
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/HeadlessRunner.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "scenes/GameReset.h"
#include "sdk/analytics/AnalyticsBackend.h"
#include "sdk/analytics/AnalyticsClient.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/TempDir.h"

namespace analytics_test {

inline std::string FreshDir(const char* pattern = "tw-analytics-XXXXXX") {
    return tw_test::FreshDir(pattern);
}

// Fixture for tests that run the game's objects inside the test process. The game keeps its state
// in statics, so it is reset before and after each test, and each test gets its own data
// directory.
class AnalyticsWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGameProcess();
        tw::Log::SetEchoToStderr(false);
        dir = FreshDir();
        Open(sdk::DependencyStatus::Available);
        // A scene with nothing in it gives the tests an active scene to create their objects in.
        tw::SceneManager::Register("Empty", [](tw::Scene&) {});
        tw::SceneManager::LoadSceneNow("Empty");
    }
    void TearDown() override {
        ResetGameProcess();
        std::filesystem::remove_all(dir);
    }
    // A test can call this again with another answer or file size. The client is configured before
    // the backend is opened, and the answer is set to come after 20 ms.
    void Open(sdk::DependencyStatus answer,
              std::uintmax_t maxBytes = sdk::AnalyticsBackend::kDefaultMaxFileBytes) {
        sdk::AnalyticsClient::Configure({answer, std::chrono::milliseconds(20)});
        sdk::AnalyticsBackend::Open(dir, maxBytes);
    }
    // Steps frames until the dependency check has answered on the main thread (it answers on real
    // time, so the frames are paced).
    static bool RunUntilAnswered() {
        tw::HeadlessRunner runner;
        // The sleep of at least 1 ms a frame makes 5000 frames last at least 5 s, far beyond the
        // 20 ms delay. False therefore means that the answer never came.
        for (int frame = 0; frame < 5000; ++frame) {
            runner.StepFrame();
            if (sdk::AnalyticsClient::state() != sdk::AnalyticsClient::State::Checking) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    std::vector<nlohmann::json> Events() const {
        // The events are read back from the directory, so those still waiting to be written have
        // to be flushed first.
        sdk::AnalyticsBackend::Flush();
        return sdk::AnalyticsBackend::ReadEvents(dir);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : Events()) names.push_back(e.value("name", ""));
        return names;
    }
    std::string dir;
};

}  // namespace analytics_test
