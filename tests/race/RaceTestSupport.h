// Shared set-up for the race tests: a clean process, content from the source tree, and small
// track fixtures built in code.
#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ads/GoogleAdMobController.h"
#include "analytics/AnalyticsEvents.h"
#include "engine/Engine.h"
#include "engine/HeadlessRunner.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "frontend/MainmenuHandler.h"
#include "frontend/SoundsManager.h"
#include "race/GameManager.h"
#include "race/RaceOptions.h"
#include "race/RaceReport.h"
#include "scenes/GamePlayScene.h"
#include "scenes/RaceContent.h"
#include "vehicle/PlayerVehicle.h"
#include "vehicle/VehicleInput.h"

inline void ResetRaceProcess() {
    tw::Engine::Reset();
    tw::Random::InitState(7);
    RaceOptions::contentDir = TW_SOURCE_DIR "/content";
}

// A rectangular circuit, 120 m by 80 m, driven clockwise seen from above, with `checkpoints`
// evenly spread (the last on the start line) and `spawns` grid places behind the line.
inline std::shared_ptr<TrackData> SquareTrack(int checkpoints, int spawns,
                                              CountryNames country = CountryNames::INDIA) {
    auto t = std::make_shared<TrackData>();
    t->country = country;
    t->displayName = "Fixture";
    t->width = 12.0f;
    const std::vector<glm::vec2> corners = {{0, 0}, {0, 80}, {120, 80}, {120, 0}};
    // Centre line: start at (0, 40) heading +z, round the rectangle.
    t->centerLine = {{0, 40}, {0, 80}, {120, 80}, {120, 0}, {0, 0}};
    t->route = t->centerLine;
    const float perimeter = 400.0f;
    auto along = [&](float d) {
        d = std::fmod(d + 40.0f, perimeter);  // 0 at (0, 40)
        const glm::vec2 pts[] = {{0, 0}, {0, 80}, {120, 80}, {120, 0}, {0, 0}};
        const float lens[] = {80, 120, 80, 120};
        for (int i = 0; i < 4; ++i) {
            if (d <= lens[i]) {
                const glm::vec2 dir = (pts[i + 1] - pts[i]) / lens[i];
                return std::make_pair(pts[i] + dir * d, HeadingOf(dir));
            }
            d -= lens[i];
        }
        return std::make_pair(glm::vec2(0, 40), 0.0f);
    };
    for (int i = 1; i <= checkpoints; ++i) {
        auto [p, h] = along(perimeter * i / checkpoints);
        t->checkpoints.push_back({p, h, 14.0f});
    }
    for (int i = 0; i < spawns; ++i)
        t->spawnPoints.push_back({glm::vec2((i % 2) * 4.0f - 2.0f, 36.0f - 4.0f * i), 0.0f});
    t->walls.push_back({false, {{-8, -8}, {-8, 88}, {128, 88}, {128, -8}}});
    t->walls.push_back({true, {{8, 8}, {112, 8}, {112, 72}, {8, 72}}});
    t->finishPoint = {0, 40};
    t->timePickups = {{{0, 60}, 2.0f}, {{60, 80}, 2.0f}};
    t->fuelPickups = {{{120, 40}, 2.0f}};
    t->barriers = {{"Tires_1", {60, 0}, {2, 1}, 90.0f}};
    t->finishEffects = {{FinishEffectKind::Smoke, {-6, 40}}, {FinishEffectKind::Smoke, {6, 40}}};
    return t;
}

// Content with the real levels and karts and one fixture track for every country.
inline std::shared_ptr<RaceContent> FixtureContent(std::shared_ptr<TrackData> track) {
    auto content = RaceContent::Load(TW_SOURCE_DIR "/content");
    content->track = [track](CountryNames country) {
        auto copy = std::make_shared<TrackData>(*track);
        copy->country = country;
        return std::shared_ptr<const TrackData>(copy);
    };
    return content;
}

inline GameManager& LoadRace(int level, const std::shared_ptr<RaceContent>& content = nullptr) {
    MainmenuHandler::levelSelected = level;
    MainmenuHandler::Mode = 1;
    MainmenuHandler::Publish(1);
    if (content)
        RegisterGamePlayScene(content);
    else
        RegisterGamePlayScene();
    tw::SceneManager::LoadSceneNow("GamePlay");
    return *GameManager::Live();
}
