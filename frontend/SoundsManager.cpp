/*
 * Plays the menu and race music and the one-shot effects through one player that lives on across
 * scenes. Awake settles which copy that is, and Start then finds the music source and builds the
 * table that clip names are looked up in. The play methods first lift the listener's pause that
 * StopAllSounds sets, then act on the source. A missing source or an unknown clip leaves them
 * without further effect.
 */
#include "frontend/SoundsManager.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "frontend/SoundControl.h"
#include "race/LevelData.h"

#include "engine/ResetRegistry.h"

tw::SharedHandle<SoundsManager> SoundsManager::instance;

SoundsManager::SoundsManager() {
    Bind("PlayOneShotClip", &SoundsManager::PlayOneShotClip);
    Bind("PlayButtonClickSound", &SoundsManager::PlayButtonClickSound);
    Bind("PlayBackGroundMusic", &SoundsManager::PlayBackGroundMusic);
    Bind("StopBGMusic", &SoundsManager::StopBGMusic);
    Bind("StopAllSounds", &SoundsManager::StopAllSounds);
}

void SoundsManager::Awake() {
    if (instance && instance.get() != this) {
        // A later copy in another scene: the first player keeps the music.
        gameObject().scene().Destroy(&gameObject());
        return;
    }
    // Reached by the first copy, or by this one again; keeping the object across scene loads is
    // what lets later copies find it.
    instance = tw::SharedHandle<SoundsManager>(SharedAs<SoundsManager>());
    gameObject().MarkDontDestroyOnLoad();
}

void SoundsManager::Start() {
    // A source on the same object takes the place of one set beforehand; without one the earlier
    // handle stays.
    if (auto* own = GetComponent<tw::AudioSource>()) backgroundMusic = own->HandleAs<tw::AudioSource>();
    FillClipTable();
    // The stored setting holds from the first scene on, not only once the settings panel opens.
    SoundControl::ApplyStoredSetting();
}

void SoundsManager::FillClipTable() {
    for (const std::string& name : allClips) {
        if (clips.count(name)) {
            tw::Log::Error("SoundsManager: the clip list names \"" + name + "\" twice; the first is kept");
            continue;
        }
        clips[name] = name;
    }
}

// Gives an empty string for an unknown name, which the callers take as nothing to play.
std::string SoundsManager::ClipFor(const std::string& name) const {
    const auto it = clips.find(name);
    if (it != clips.end()) return it->second;
    tw::Log::Error("SoundsManager: no clip named \"" + name + "\"");
    return {};
}

void SoundsManager::PlayOneShotClip(const std::string& clipName) {
    tw::AudioListener::SetPause(false);
    const std::string clip = ClipFor(clipName);
    if (clip.empty()) return;
    if (auto* fx = oneShotClips.get()) fx->PlayOneShot(clip);
}

void SoundsManager::PlayButtonClickSound() {
    PlayOneShotClip("ButtonClick");
}

// The pause is lifted even when the name turns out to be unknown; the current music is then left
// as it was.
void SoundsManager::PlayBackGroundMusic(const std::string& bgMusic) {
    tw::AudioListener::SetPause(false);
    const std::string clip = ClipFor(bgMusic);
    tw::AudioSource* music = backgroundMusic.get();
    if (clip.empty() || !music) return;
    music->clip = clip;
    // Undoes StopBGMusic, which mutes the source.
    music->SetMute(false);
    // The race turns its music down; a new piece always starts at full volume.
    music->SetVolume(1.0f);
    music->Play();
}

// Mutes and does not stop the source, so raising the volume alone will not bring the music back;
// starting a piece does.
void SoundsManager::StopBGMusic() {
    if (auto* music = backgroundMusic.get()) music->SetMute(true);
}

void SoundsManager::StopAllSounds() {
    tw::AudioListener::SetPause(true);
}

// Gives a position in regionalBGMusic, or -1 for a country without music of its own. Thailand and
// South Korea share entry 1, so the order of that list must match these numbers.
int SoundsManager::RegionalMusicIndex(int country) {
    switch (static_cast<CountryNames>(country)) {
        case CountryNames::INDIA:
            return 2;
        case CountryNames::THAILAND:
        case CountryNames::SOUTHKOREA:
            return 1;
        case CountryNames::UAE:
            return 0;
        case CountryNames::BRAZIL:
            return 4;
        case CountryNames::US:
            return 3;
        default:
            return -1;
    }
}

void SoundsManager::SetRegionalBgMusic(const LevelSelectionData& levelData) {
    tw::AudioListener::SetPause(false);
    tw::AudioSource* music = backgroundMusic.get();
    if (!music) return;
    music->SetMute(false);
    music->SetVolume(1.0f);
    const int index = RegionalMusicIndex(static_cast<int>(levelData.country));
    // Brazil's index 4 needs five entries; with four, the error is logged and the clip already set
    // is played. A country with index -1 also replays the current clip, but without an error.
    if (index >= 0 && index < static_cast<int>(regionalBGMusic.size()))
        music->clip = regionalBGMusic[static_cast<size_t>(index)];
    else if (index >= 0)
        tw::Log::Error("SoundsManager: no race music entry " + std::to_string(index) +
                       "; the music stays as it is");
    music->Play();
}

void SoundsManager::SetBgMusicVolume(float vol) {
    if (auto* music = backgroundMusic.get()) music->SetVolume(vol);
}

// Lets go of the shared player, so that the next copy to awake becomes the instance and is not
// destroyed as a duplicate.
void SoundsManager::Reset() {
    instance.reset();
}

TW_REGISTER_RESET(SoundsManager::Reset);
