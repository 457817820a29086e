#include "engine/MixerAudioBackend.h"

#include "engine/Log.h"
#include "engine/audio/ClipSynth.h"

namespace tw {

MixerAudioBackend::MixerAudioBackend(bool openDevice) {
    for (auto& clip : ClipSynth::MakeAll())
        if (clip) clips_[clip->Name()] = clip;
    if (openDevice) mixer_.OpenDevice();
}

MixerAudioBackend::~MixerAudioBackend() {
    mixer_.CloseDevice();
}

float MixerAudioBackend::ClipLength(const std::string& clip) const {
    auto it = clips_.find(clip);
    return it == clips_.end() ? 0.0f : static_cast<float>(it->second->Length());
}

int MixerAudioBackend::Play(const std::string& clip, float volume, float pitch, bool loop) {
    auto it = clips_.find(clip);
    if (it == clips_.end()) {
        Log::Error("No audio clip named " + clip);
        return 0;
    }
    VoiceParams params;
    params.volume = volume;
    params.pitch = pitch;
    params.loop = loop;
    return static_cast<int>(mixer_.Play(it->second, params));
}

void MixerAudioBackend::Advance(float seconds) {
    if (!mixer_.HasDevice()) mixer_.Advance(seconds);
}

}  // namespace tw
