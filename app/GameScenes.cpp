#include "app/GameScenes.h"

#include "engine/SceneManager.h"
#include "frontend/MenuFocus.h"
#include "scenes/GamePlayScene.h"
#include "scenes/MainMenuScene.h"
#include "scenes/RaceContent.h"
#include "scenes/SplashScene.h"

void RegisterGameScenes() {
    RegisterSplashScene();
    RegisterMainMenuScene();
    RegisterGamePlayScene();
    tw::SceneManager::Register("GamePlay", [](tw::Scene& scene) {
        BuildGamePlayScene(scene, RaceContent::Shared());
        // The arrows steer while racing; on the race's panels they move between the buttons.
        MenuFocus::AddTo(scene, {"NextButton", "NextButtonMul", "ResumeButton", "RetryButton", "HomeButton"},
                         {"WinPanel", "FailPanel", "PausePanel", "ConnectToInternet"});
    });
}
