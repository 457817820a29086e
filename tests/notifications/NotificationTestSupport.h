// A clean game process with the notification stand-in keeping its schedule in a fresh data
// directory, the clock fixed and time zone UTC.
#pragma once
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/HeadlessRunner.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "notifications/FirstLaunchDate.h"
#include "scenes/GameReset.h"
#include "sdk/notifications/NotificationClock.h"
#include "sdk/notifications/NotificationService.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/TempDir.h"

namespace notifications_test {

using TimePoint = std::chrono::system_clock::time_point;
using Days = std::chrono::duration<int, std::ratio<86400>>;

// Gives the notification tests a known starting point: a new directory for preferences and
// schedule, permission granted after 5 ms, a clock standing at firstLaunch and an empty scene.
// SetUp puts these in place before each test and TearDown removes them again. The remaining
// helpers read the pending schedule, step frames or run the real program.
inline TimePoint At(const char* iso) {
    // The parsed result is used without a check, so the text must be a valid date.
    return *FirstLaunchDate::Parse(iso, "C");
}

inline std::string FreshDir(const char* pattern = "tw-notifications-XXXXXX") {
    return tw_test::FreshDir(pattern);
}

class NotificationWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        ResetGameProcess();
        tw::Log::SetEchoToStderr(false);
        dir = FreshDir();
        tw::PlayerPrefs::Open(dir);
        sdk::NotificationService::Configure({true, std::chrono::milliseconds(5)});
        sdk::NotificationService::SetDesktopNotifier("");
        ASSERT_TRUE(sdk::NotificationService::Open(dir));
        sdk::NotificationClock::SetFixed(firstLaunch);
        tw::SceneManager::Register("Empty", [](tw::Scene&) {});
        tw::SceneManager::LoadSceneNow("Empty");
    }
    void TearDown() override {
        // The process is reset while the directory still exists, and only then are the files
        // deleted.
        ResetGameProcess();
        std::filesystem::remove_all(dir);
        // Some tests change LANG, and a value left behind would alter how later tests read dates.
        unsetenv("LANG");
    }
    static std::vector<int> PendingIds() {
        std::vector<int> ids;
        // Keeps the order of Pending, which is by time and not by id.
        for (const auto& n : sdk::NotificationService::Pending()) ids.push_back(n.id);
        return ids;
    }
    static std::vector<std::string> PendingLargeIcons() {
        std::vector<std::string> icons;
        for (const auto& n : sdk::NotificationService::Pending()) icons.push_back(n.largeIcon);
        return icons;
    }
    static void Frames(int n = 2) {
        tw::HeadlessRunner runner;
        runner.StepFrames(n);
    }

    // Set when the fixture is constructed, before SetUp fixes the zone; the Z in the text keeps it
    // independent of that.
    const TimePoint firstLaunch = At("2026-12-01T10:00:00Z");
    std::string dir;
};

// Runs the game program on UTC with arguments (quoted for the shell) and further environment
// settings, capturing what it prints.
inline ProcessRun RunGameProgram(const std::string& args, const std::string& environment = "") {
    return RunGameBinary(args, "TZ=UTC " + environment);
}

}  // namespace notifications_test
