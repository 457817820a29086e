#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/AudioBackend.h"
#include "engine/audio/AudioMixer.h"

namespace tw {

// Sound sources played through the software mixer: on the SDL audio device when one opens,
// silent (with the same voice state) otherwise. A clip is synthesised the first time it is
// played on a device and kept; without a device its samples are never made, only its length
// is known.
class MixerAudioBackend : public AudioBackend {
  public:
    // openDevice false keeps it silent (headless); a device that fails to open logs one error.
    explicit MixerAudioBackend(bool openDevice);
    ~MixerAudioBackend() override;

    bool hasDevice() const { return mixer_.HasDevice(); }
    AudioMixer& mixer() { return mixer_; }

    bool HasClip(const std::string& clip) const override;
    float ClipLength(const std::string& clip) const override;
    int Play(const std::string& clip, float volume, float pitch, bool loop) override;
    void Stop(int voice) override { mixer_.Stop(static_cast<VoiceId>(voice)); }
    bool IsPlaying(int voice) const override { return mixer_.IsPlaying(static_cast<VoiceId>(voice)); }
    void SetVolume(int voice, float volume) override {
        mixer_.SetVolume(static_cast<VoiceId>(voice), volume);
    }
    void SetPitch(int voice, float pitch) override { mixer_.SetPitch(static_cast<VoiceId>(voice), pitch); }
    void SetMasterVolume(float volume) override { mixer_.SetMasterVolume(volume); }
    void SetPaused(bool paused) override { mixer_.SetPaused(paused); }
    void Advance(float seconds) override;

  private:
    // The clip to play under `name`, made on first use; null for an unknown name.
    std::shared_ptr<const AudioClip> ClipFor(const std::string& name);
    AudioMixer mixer_;
    std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
};

}  // namespace tw
