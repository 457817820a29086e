/*
 * Holds the one sound backend of the process, created silent on first use and replaced by Install
 * or Reset. The silent backend plays nothing but counts each voice down in Advance, so IsPlaying
 * turns false when the clip would have ended.
 */
#include "engine/AudioBackend.h"
#include "engine/ResetRegistry.h"

#include <algorithm>

namespace tw {
namespace {
// Plain flag, so it can still be read after the holder below is gone at process exit.
bool g_gone = false;

struct Holder {
    std::unique_ptr<AudioBackend> backend = std::make_unique<SilentAudioBackend>();
    ~Holder() {
        // Raised before the backend goes, so Available already answers false during its
        // destruction.
        g_gone = true;
        backend.reset();
    }
};

std::unique_ptr<AudioBackend>& Slot() {
    static Holder holder;
    return holder.backend;
}
}  // namespace

AudioBackend& AudioBackend::Current() {
    return *Slot();
}
bool AudioBackend::Available() {
    return !g_gone;
}
void AudioBackend::Install(std::unique_ptr<AudioBackend> backend) {
    // A null backend is ignored, because Current dereferences the slot unchecked.
    if (backend) Slot() = std::move(backend);
}
void AudioBackend::Reset() {
    Slot() = std::make_unique<SilentAudioBackend>();
}

float SilentAudioBackend::ClipLength(const std::string& clip) const {
    auto it = clips_.find(clip);
    return it == clips_.end() ? 1.0f : it->second;
}

int SilentAudioBackend::Play(const std::string& clip, float, float pitch, bool loop) {
    if (clip.empty()) return 0;
    const float length = ClipLength(clip);
    const int id = next_++;
    voices_[id] = {length, length, std::max(0.01f, pitch), loop};
    return id;
}

void SilentAudioBackend::SetPitch(int voice, float pitch) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.pitch = std::max(0.01f, pitch);
}

void SilentAudioBackend::Advance(float seconds) {
    if (paused_) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        // Pitch scales the countdown: at pitch 2 a one-second clip ends after 0.5 s.
        v.remaining -= seconds * v.pitch;
        if (v.remaining <= 0.0f) {
            // Without the length check, a looping clip of length zero would spin here for ever.
            if (v.loop && v.length > 0.0f) {
                while (v.remaining <= 0.0f) v.remaining += v.length;
            } else {
                it = voices_.erase(it);
                continue;
            }
        }
        ++it;
    }
}

TW_REGISTER_RESET(AudioBackend::Reset);

}  // namespace tw
