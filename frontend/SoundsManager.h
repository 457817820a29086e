#pragma once
#include <string>

#include "engine/AudioSource.h"
#include "engine/Component.h"

// The game's music and effects player, reduced to what the race calls. It survives scene loads
// and is reached only through `instance`; callers skip their sound when there is none.
class SoundsManager : public tw::Component {
public:
    static tw::SharedHandle<SoundsManager> instance;

    tw::Handle<tw::AudioSource> backgroundMusic;  // the music channel
    tw::Handle<tw::AudioSource> oneShotClips;     // the effects channel

    void Awake() override;
    void Start() override;

    void PlayOneShotClip(const std::string& clipName);
    void PlayButtonClickSound();
    void StopAllSounds();
    void SetBgMusicVolume(float vol);

    static void Reset();
};
