#pragma once

// Registers the game's three scenes as the application plays them: "Splash", "Mainmenu" (also
// loaded as "MainMenu") and "GamePlay", whose result, fail and pause panels take the keyboard.
void RegisterGameScenes();
