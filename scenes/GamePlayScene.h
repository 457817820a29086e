#pragma once
#include <memory>

#include "engine/Scene.h"

class RaceContent;

// Registers the race scene "GamePlay", built from RaceContent::Shared() (or the given content),
// and a placeholder "MainMenu" when no menu scene is registered, so that Next and Home have
// somewhere to go.
void RegisterGamePlayScene();
void RegisterGamePlayScene(std::shared_ptr<RaceContent> content);

// Everything the race scene holds: tracks by country, eight player karts in garage order, the
// computer karts, the race screen with its panels, the cameras and the race controller.
void BuildGamePlayScene(tw::Scene& scene, const std::shared_ptr<RaceContent>& content);
