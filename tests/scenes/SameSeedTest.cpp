/*
 * Runs a whole race twice in one process with the same seed and compares the report text, so state
 * that outlives the reset or randomness outside the seed can show up as a difference.
 * RaceReportFor does the setup, stepping and clean-up.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/HeadlessRunner.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "frontend/MainmenuHandler.h"
#include "race/RaceOptions.h"
#include "race/RaceReport.h"
#include "scenes/GamePlayScene.h"
#include "scenes/RaceContent.h"

namespace {

// A whole race, the computer driving every kart, from a fresh process state and one seed.
std::string RaceReportFor(uint64_t seed) {
    tw::Engine::Reset();
    tw::Log::SetEchoToStderr(false);
    tw::Random::InitState(seed);
    RaceOptions::contentDir = TW_SOURCE_DIR "/content";
    RaceOptions::autoplay = true;
    MainmenuHandler::levelSelected = 1;
    MainmenuHandler::Mode = 1;
    MainmenuHandler::Publish(1);
    RegisterGamePlayScene(RaceContent::Load(RaceOptions::contentDir));
    tw::SceneManager::LoadSceneNow("GamePlay");
    tw::HeadlessRunner runner;
    // Gives up after 72,000 frames, 20 minutes at 60 frames a second, so a race that never ends
    // fails instead of hanging.
    EXPECT_TRUE(runner.StepUntil([] { return RaceReport::RaceOver(); }, 60L * 60 * 20));
    // The report becomes plain text before the reset discards the race it describes.
    std::string report = RaceReport::Build().dump();
    tw::Engine::Reset();
    return report;
}

TEST(SameSeed, AWholeRaceGivesAByteIdenticalReport) {
    const std::string first = RaceReportFor(42);
    EXPECT_GT(first.size(), 50u);
    EXPECT_EQ(RaceReportFor(42), first);
}

}  // namespace
