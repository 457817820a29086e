#pragma once
#include <nlohmann/json.hpp>

#include "engine/Scene.h"

struct MenuSceneParts;
class RaceContent;

// Fills the menu's garage, profile, statistics and leaderboard panels; the promoted games sit on
// either side of the leaderboard, clear of every button.
void AddPlayerScreens(tw::Scene& scene, MenuSceneParts& parts, const RaceContent& content,
                      const nlohmann::json& settings);
