#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Scene.h"

class RaceContent;
class MainmenuHandler;

// The main-menu scene ("Mainmenu" and "MainMenu" name the same scene): the live backdrop, the
// main screen, the garage, mode choice, level list and battle panels, settings, the exit prompt,
// the loading screens and the panels other screens fill in. Object names are the ones scripts and
// the keyboard use, listed in MainMenuScene.cpp.
struct MenuSceneParts {
    MainmenuHandler* menu = nullptr;
    tw::GameObject* canvas = nullptr;
    tw::GameObject* mainmenuScreen = nullptr;
    tw::GameObject* garagePanel = nullptr;  // Garage2: the garage screen's own widgets go under GarageContent
    tw::GameObject* modeSelection = nullptr;
    tw::GameObject* levelSelectionScreen = nullptr;
    tw::GameObject* multiplayerSelection = nullptr;
    tw::GameObject* profilePanel = nullptr;
    tw::GameObject* statisticsPanel = nullptr;
    tw::GameObject* leaderboardPanel = nullptr;
    tw::GameObject* settingPanel = nullptr;
};

void BuildMainMenuScene(tw::Scene& scene, const std::shared_ptr<RaceContent>& content,
                        const nlohmann::json& settings);
// Registers "Mainmenu" on the shared race content and the settings of RaceOptions::contentDir.
void RegisterMainMenuScene();
