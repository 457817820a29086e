#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/Component.h"

struct LevelSelectionData;

// The game's one music-and-effects player. It lives in the splash scene, survives scene loads and
// is reached only through `instance`; callers skip their sound when there is none. A second player
// met in a later scene removes itself before it starts, so music never plays twice.
class SoundsManager : public tw::Component {
  public:
    std::map<std::string, std::string> clips;  // clip by name, filled at start from allClips
    static tw::SharedHandle<SoundsManager> instance;
    tw::Handle<tw::AudioSource> backgroundMusic;  // the music channel: the source on this object
    tw::Handle<tw::AudioSource> oneShotClips;     // the effects channel
    std::vector<std::string> allClips;            // every clip that can be played by name
    std::vector<std::string> regionalBGMusic;     // race music pieces, picked by country

    SoundsManager();
    void Awake() override;
    void Start() override;

    void PlayOneShotClip(const std::string& clipName);
    void PlayButtonClickSound();
    void PlayBackGroundMusic(const std::string& bgMusic);
    void StopBGMusic();
    void StopAllSounds();
    void SetRegionalBgMusic(const LevelSelectionData& levelData);
    void SetBgMusicVolume(float vol);

    // The entry of regionalBGMusic a country's races play, or -1 for none.
    static int RegionalMusicIndex(int country);
    static void Reset();

  private:
    // The registered clip for a name; logs an error and gives "" for a name not in the table.
    std::string ClipFor(const std::string& name) const;
    void FillClipTable();
};
