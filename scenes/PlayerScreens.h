#pragma once
#include <nlohmann/json.hpp>

#include "engine/Scene.h"

struct MenuSceneParts;
class RaceContent;

// Fills the menu's garage, profile, statistics and leaderboard panels and puts the promoted games
// on the main screen, clear of its buttons.
void AddPlayerScreens(tw::Scene& scene, MenuSceneParts& parts, const RaceContent& content,
                      const nlohmann::json& settings);
