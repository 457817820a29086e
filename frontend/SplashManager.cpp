/*
 * Moves the splash scene along with two delayed calls made by name: the first hides the picture,
 * records the time and schedules the second, which loads the menu. Update only draws progress from
 * that recorded time and decides nothing.
 */
#include "frontend/SplashManager.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"

SplashManager::SplashManager() {
    Bind("LoadMainmenuScene", &SplashManager::LoadMainmenuScene);
    Bind("LoadMainmenuScene2nd", &SplashManager::LoadMainmenuScene2nd);
}

void SplashManager::Start() {
    if (tw::Image* fill = progressFill.get()) fill->fillAmount = 0.0f;
    Invoke("LoadMainmenuScene", kPictureSeconds);
}

void SplashManager::Update() {
    tw::Image* fill = progressFill.get();
    // The negative start value keeps the bar empty until the picture is hidden. Hidden at 4 s, the
    // bar at 10 s stands at 6 / 8 = 0.75.
    if (!fill || hiddenAt_ < 0.0) return;
    fill->fillAmount =
        static_cast<float>(std::clamp((tw::Time::timeSinceLevelLoad - hiddenAt_) / kWaitSeconds, 0.0, 1.0));
}

void SplashManager::LoadMainmenuScene() {
    if (tw::GameObject* splash = Splash.get()) splash->SetActive(false);
    hiddenAt_ = tw::Time::timeSinceLevelLoad;
    Invoke("LoadMainmenuScene2nd", kWaitSeconds);
}

void SplashManager::LoadMainmenuScene2nd() {
    tw::SceneManager::LoadScene("Mainmenu");
}
