#include "frontend/ForcedReset.h"

#include "engine/AudioSource.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"

void ForcedReset::Update() {
    if (!tw::Input::GetButtonDown(kButton)) return;
    // Reloading from a pause or a slow-motion finish would otherwise start the scene frozen and mute.
    tw::Time::timeScale = 1.0f;
    tw::AudioListener::SetPause(false);
    tw::SceneManager::LoadScene(tw::SceneManager::ActiveSceneName());
}
