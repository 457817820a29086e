#include "frontend/SoundsManager.h"

#include "engine/GameObject.h"
#include "engine/ResetRegistry.h"

tw::SharedHandle<SoundsManager> SoundsManager::instance;

void SoundsManager::Awake() {
    if (instance) return;
    instance = tw::SharedHandle<SoundsManager>(SharedAs<SoundsManager>());
    gameObject().MarkDontDestroyOnLoad();
}

void SoundsManager::Start() {
    if (auto* own = GetComponent<tw::AudioSource>()) backgroundMusic = own->HandleAs<tw::AudioSource>();
}

void SoundsManager::PlayOneShotClip(const std::string& clipName) {
    tw::AudioListener::SetPause(false);
    if (auto* fx = oneShotClips.get()) fx->PlayOneShot(clipName);
}

void SoundsManager::PlayButtonClickSound() { PlayOneShotClip("ButtonClick"); }

void SoundsManager::StopAllSounds() { tw::AudioListener::SetPause(true); }

void SoundsManager::SetBgMusicVolume(float vol) {
    if (auto* music = backgroundMusic.get()) music->SetVolume(vol);
}

void SoundsManager::Reset() { instance.reset(); }

TW_REGISTER_RESET(SoundsManager::Reset);
