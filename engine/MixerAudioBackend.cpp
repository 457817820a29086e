/*
 * Plays clips by name: ClipFor makes or reuses the sample data, and the mixer turns it into a
 * voice. Whether a device is open decides both what a clip contains and who moves playback
 * forward.
 */
#include "engine/MixerAudioBackend.h"

#include "engine/Log.h"
#include "engine/audio/ClipSynth.h"

namespace tw {

MixerAudioBackend::MixerAudioBackend(bool openDevice) {
    if (openDevice) mixer_.OpenDevice();
}

MixerAudioBackend::~MixerAudioBackend() {
    mixer_.CloseDevice();
}

bool MixerAudioBackend::HasClip(const std::string& clip) const {
    return ClipSynth::SampleCount(clip) > 0;
}

float MixerAudioBackend::ClipLength(const std::string& clip) const {
    return static_cast<float>(static_cast<double>(ClipSynth::SampleCount(clip)) / AudioClip::kSampleRate);
}

std::shared_ptr<const AudioClip> MixerAudioBackend::ClipFor(const std::string& name) {
    // A cached clip is returned as it was first made, real or silent, without asking about the
    // device again.
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    std::shared_ptr<const AudioClip> clip;
    if (mixer_.HasDevice()) {
        clip = ClipSynth::Make(name);
    } else if (const size_t count = ClipSynth::SampleCount(name)) {
        // With no device the samples go unheard, so a silent clip of equal length keeps the timing
        // without the synthesis.
        clip = std::make_shared<const AudioClip>(AudioClip::Silent(name, count));
    }
    // Unknown names are not cached and are looked up again on each call.
    if (clip) clips_.emplace(name, clip);
    return clip;
}

int MixerAudioBackend::Play(const std::string& clip, float volume, float pitch, bool loop) {
    auto made = ClipFor(clip);
    if (!made) {
        Log::Error("No audio clip named " + clip);
        // 0 tells the caller that no voice was started.
        return 0;
    }
    VoiceParams params;
    params.volume = volume;
    params.pitch = pitch;
    params.loop = loop;
    return static_cast<int>(mixer_.Play(std::move(made), params));
}

void MixerAudioBackend::Advance(float seconds) {
    // Does nothing while a device is open; otherwise the caller's seconds drive the mixer.
    if (!mixer_.HasDevice()) mixer_.Advance(seconds);
}

}  // namespace tw
