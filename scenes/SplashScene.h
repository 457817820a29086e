#pragma once
#include "engine/Scene.h"

// The splash scene, the first the game opens (never loaded by name again): the objects that
// survive every later load (ad controller, app-open ad manager, analytics, sound player), the
// splash picture, and behind it the game's title with a bar that fills until the menu loads.
void BuildSplashScene(tw::Scene& scene);
// Registers "Splash".
void RegisterSplashScene();
