#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"

namespace tw {

// Plays clips by name through the current sound device.
class AudioSource : public Component {
  public:
    std::string clip;
    bool loop = false;
    bool playOnAwake = false;

    float volume() const { return volume_; }
    void SetVolume(float v);
    bool mute() const { return mute_; }
    void SetMute(bool m);
    float pitch() const { return pitch_; }
    void SetPitch(float p);

    void Play();
    void Stop();
    void PlayOneShot(const std::string& clipName, float volumeScale = 1.0f);
    bool isPlaying() const;

    void Awake() override;
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

  private:
    float EffectiveVolume(float scale = 1.0f) const;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool mute_ = false;
    int voice_ = 0;
    std::vector<int> oneShots_;
};

// The one listener: global volume and pause act on every source.
class AudioListener {
  public:
    static float volume();
    static void SetVolume(float v);
    static bool pause();
    static void SetPause(bool p);
    static void Reset();
};

}  // namespace tw
