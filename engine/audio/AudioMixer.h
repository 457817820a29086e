#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace tw {

using VoiceId = uint32_t;  // 0 is never a playing voice

struct VoiceParams {
    float volume = 1.0f;
    float pitch = 1.0f;  // playback speed; 2 is an octave up
    bool loop = false;
    float pan = 0.0f;  // -1 left .. 1 right
};

// Plays clips on the SDL audio device. Without a device (none available, or headless) it
// runs silent and Advance() moves the voices on instead, so every voice is in the same
// state either way. Every method may be called from the main thread while the device
// thread mixes.
class AudioMixer {
  public:
    static constexpr int kChannels = 2;
    static constexpr int kMaxVoices = 64;

    AudioMixer() = default;
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // False (with one error line in the log) when no device opens; the mixer then runs silent.
    bool OpenDevice();
    void CloseDevice();
    bool HasDevice() const { return device_ != 0; }
    int OutputRate() const { return outputRate_; }

    // 0 when `clip` is null or empty, or every voice is busy with a loop.
    VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params = {});
    void Stop(VoiceId id);
    void StopAll();
    bool IsPlaying(VoiceId id) const;
    // Seconds into the clip; 0 for a voice that is not playing.
    double Position(VoiceId id) const;
    void SetVolume(VoiceId id, float volume);
    void SetPitch(VoiceId id, float pitch);
    void SetPan(VoiceId id, float pan);
    void SetLoop(VoiceId id, bool loop);
    int VoiceCount() const;

    void SetMasterVolume(float volume);
    float MasterVolume() const;
    // Paused: output is silent and no voice moves.
    void SetPaused(bool paused);
    bool IsPaused() const;

    // Silent mode only (with a device the device's clock moves the voices).
    void Advance(double seconds);
    // Writes `frames` interleaved stereo frames and moves the voices on by as much; the
    // device callback calls it, and tests may call it directly.
    void Mix(float* out, int frames);

  private:
    struct Voice {
        VoiceId id;
        std::shared_ptr<const AudioClip> clip;
        double position;  // in clip samples
        VoiceParams params;
    };
    static void DeviceCallback(void* self, uint8_t* stream, int bytes);
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    // Moves a voice on; false once a one-shot has run out.
    static bool Step(Voice& voice, double samples);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    VoiceId nextId_ = 1;
    float master_ = 1.0f;
    bool paused_ = false;
    uint32_t device_ = 0;
    bool ownsAudioSystem_ = false;
    int outputRate_ = AudioClip::kSampleRate;
};

}  // namespace tw
