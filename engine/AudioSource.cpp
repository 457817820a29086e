/*
 * Turns the settings of each source into calls on the current AudioBackend and keeps the voice id
 * it returns, where 0 means no voice. Settings changed while nothing plays are stored and used by
 * the next Play.
 */
#include "engine/AudioSource.h"
#include "engine/ResetRegistry.h"

#include <algorithm>
#include <cmath>

#include "engine/AudioBackend.h"

namespace tw {
namespace {
float g_volume = 1.0f;
bool g_pause = false;
float Clamp01(float v) {
    // std::clamp would let NaN through, so non-finite values become silence.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
}  // namespace

float AudioListener::volume() {
    return g_volume;
}
void AudioListener::SetVolume(float v) {
    g_volume = Clamp01(v);
    AudioBackend::Current().SetMasterVolume(g_volume);
}
bool AudioListener::pause() {
    return g_pause;
}
void AudioListener::SetPause(bool p) {
    g_pause = p;
    AudioBackend::Current().SetPaused(p);
}
void AudioListener::Reset() {
    g_volume = 1.0f;
    g_pause = false;
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

float AudioSource::EffectiveVolume(float scale) const {
    return mute_ ? 0.0f : Clamp01(volume_ * scale);
}

void AudioSource::SetVolume(float v) {
    volume_ = Clamp01(v);
    if (voice_) AudioBackend::Current().SetVolume(voice_, EffectiveVolume());
}

void AudioSource::SetMute(bool m) {
    mute_ = m;
    if (voice_) AudioBackend::Current().SetVolume(voice_, EffectiveVolume());
}

void AudioSource::SetPitch(float p) {
    pitch_ = std::isfinite(p) ? std::clamp(p, 0.05f, 4.0f) : 1.0f;
    if (voice_) AudioBackend::Current().SetPitch(voice_, pitch_);
}

void AudioSource::Play() {
    // Ends the previous voice first, since voice_ can track only one.
    Stop();
    if (clip.empty()) return;
    voice_ = AudioBackend::Current().Play(clip, EffectiveVolume(), pitch_, loop);
}

void AudioSource::Stop() {
    // A source can outlive the backend at process exit, so the backend is touched only while it is
    // available.
    if (voice_ && AudioBackend::Available()) AudioBackend::Current().Stop(voice_);
    voice_ = 0;
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
    auto& backend = AudioBackend::Current();
    // Finished one-shots are dropped here, which keeps the list from growing with each call. The
    // others play on beside voice_, and later volume, mute or pitch changes do not reach them.
    oneShots_.erase(
        std::remove_if(oneShots_.begin(), oneShots_.end(), [&](int v) { return !backend.IsPlaying(v); }),
        oneShots_.end());
    if (int v = backend.Play(clipName, EffectiveVolume(volumeScale), pitch_, false)) oneShots_.push_back(v);
}

bool AudioSource::isPlaying() const {
    return voice_ != 0 && AudioBackend::Current().IsPlaying(voice_);
}

TW_REGISTER_RESET(AudioListener::Reset);

}  // namespace tw
