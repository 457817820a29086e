/*
 * Mixes playing clips into one stereo float stream. With a device, SDL's audio thread reaches Mix
 * through DeviceCallback; without one, the game calls Advance, which moves the same voices without
 * producing sound. Both use Step to wrap loops and to find one-shots that have run out. The mutex
 * guards the voice list, master volume and pause flag, while opening and closing the device happen
 * outside it.
 */
#include "engine/audio/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"

namespace tw {
namespace {

// NaN and infinities give the fallback; other values are clamped. Play falls back to defaults, the
// setters to the voice's current value.
float Sanitised(float value, float low, float high, float fallback) {
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

// The lowest pitch is above 0, so an unpaused voice keeps moving forward and a one-shot ends in
// time.
VoiceParams Sanitised(const VoiceParams& p) {
    return {Sanitised(p.volume, 0.0f, 4.0f, 1.0f), Sanitised(p.pitch, 0.05f, 8.0f, 1.0f), p.loop,
            Sanitised(p.pan, -1.0f, 1.0f, 0.0f)};
}

}  // namespace

// Stops the callback first, because it uses the mutex and the voices that are destroyed next.
AudioMixer::~AudioMixer() {
    CloseDevice();
}

bool AudioMixer::OpenDevice() {
    if (device_) return true;
    auto fail = [&](const std::string& why) {
        Log::Error("no audio device, running silent: " + why);
        return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
    ownsAudioSystem_ = true;
    SDL_AudioSpec want{};
    want.freq = AudioClip::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    // Counted in stereo frames: 1024 at 44100 per second is about 23 ms per callback.
    want.samples = 1024;
    want.callback = &AudioMixer::DeviceCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        // Saved before the shutdown call, which could replace SDL's error text.
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsAudioSystem_ = false;
        return fail(why);
    }
    // Set while the device is still paused, as SDL opens it, because Mix reads the rate on the
    // audio thread.
    outputRate_ = have.freq;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

// Must not be called with mutex_ held: closing waits for a callback that may itself be waiting for
// that lock. A second call does nothing more, as each part checks its own flag.
void AudioMixer::CloseDevice() {
    if (device_) {
        // Closing waits for a running callback, so the mixer is not touched afterwards.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (ownsAudioSystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsAudioSystem_ = false;
    }
    outputRate_ = AudioClip::kSampleRate;
}

void AudioMixer::DeviceCallback(void* self, uint8_t* stream, int bytes) {
    // One frame is two floats, 8 bytes, so a buffer of 8192 bytes holds 1024 frames.
    const int frames = bytes / static_cast<int>(sizeof(float) * kChannels);
    static_cast<AudioMixer*>(self)->Mix(reinterpret_cast<float*>(stream), frames);
}

VoiceId AudioMixer::Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) {
    if (!clip || clip->SampleCount() == 0) return 0;
    std::lock_guard lock(mutex_);
    if (static_cast<int>(voices_.size()) >= kMaxVoices) {
        // Make room by cutting the oldest one-shot; loops are music and engines, keep them.
        const auto oldest =
            std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.params.loop; });
        if (oldest == voices_.end()) return 0;
        voices_.erase(oldest);
    }
    const VoiceId id = nextId_++;
    // Skips 0 when the counter wraps, since 0 means that nothing was played.
    if (nextId_ == 0) nextId_ = 1;
    voices_.push_back({id, std::move(clip), 0.0, Sanitised(params)});
    return id;
}

void AudioMixer::Stop(VoiceId id) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [&](const Voice& v) { return v.id == id; });
}

void AudioMixer::StopAll() {
    std::lock_guard lock(mutex_);
    voices_.clear();
}

bool AudioMixer::IsPlaying(VoiceId id) const {
    std::lock_guard lock(mutex_);
    return Find(id) != nullptr;
}

double AudioMixer::Position(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(id);
    // Positions count clip samples, so 22050 comes out as 0.5 seconds whatever the pitch.
    return v ? v->position / AudioClip::kSampleRate : 0.0;
}

void AudioMixer::SetVolume(VoiceId id, float volume) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->params.volume = Sanitised(volume, 0.0f, 4.0f, v->params.volume);
}

void AudioMixer::SetPitch(VoiceId id, float pitch) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->params.pitch = Sanitised(pitch, 0.05f, 8.0f, v->params.pitch);
}

void AudioMixer::SetPan(VoiceId id, float pan) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->params.pan = Sanitised(pan, -1.0f, 1.0f, v->params.pan);
}

// Turning the loop off lets the current pass play out, after which the voice is removed. It also
// makes the voice one that Play may cut.
void AudioMixer::SetLoop(VoiceId id, bool loop) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->params.loop = loop;
}

int AudioMixer::VoiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(voices_.size());
}

void AudioMixer::SetMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = Sanitised(volume, 0.0f, 4.0f, master_);
}

float AudioMixer::MasterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

void AudioMixer::SetPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

bool AudioMixer::IsPaused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void AudioMixer::Advance(double seconds) {
    // Written as a negated test so that NaN is turned away as well.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
    std::lock_guard lock(mutex_);
    if (device_ || paused_) return;
    const double samples = seconds * AudioClip::kSampleRate;
    // Half a second at pitch 2 moves a voice by 44100 samples. One-shots that reach their end are
    // dropped.
    std::erase_if(voices_, [&](Voice& v) { return !Step(v, samples * v.params.pitch); });
}

void AudioMixer::Mix(float* out, int frames) {
    if (!out || frames <= 0) return;
    // Zeroed before the pause check, so a paused mixer outputs silence instead of whatever the
    // buffer held.
    std::fill(out, out + static_cast<size_t>(frames) * kChannels, 0.0f);
    std::lock_guard lock(mutex_);
    if (paused_) return;
    // Clip samples per output frame at pitch 1; it is 1 when both rates are equal.
    const double rateRatio = static_cast<double>(AudioClip::kSampleRate) / outputRate_;
    for (Voice& v : voices_) {
        const std::vector<float>& s = v.clip->Samples();
        const double count = static_cast<double>(s.size());
        const double step = v.params.pitch * rateRatio;
        if (s.empty()) {  // a silent clip keeps time and adds nothing
            Step(v, step * static_cast<double>(frames));
            continue;
        }
        const float gain = v.params.volume * master_;
        // Panning only lowers the far side: pan 0.5 gives left half the gain and right all of it,
        // and the centre plays both at full gain.
        const float left = gain * (1.0f - std::max(v.params.pan, 0.0f));
        const float right = gain * (1.0f + std::min(v.params.pan, 0.0f));
        double pos = v.position;
        for (int f = 0; f < frames; ++f) {
            if (pos >= count) {
                if (!v.params.loop) break;
                // Keeps the overshoot, so the loop stays in time: in a clip of 100 samples, 101.5
                // becomes 1.5. A plain subtraction would fail where one step spans several
                // lengths.
                pos = std::fmod(pos, count);
            }
            const size_t i = static_cast<size_t>(pos);
            // Blends two neighbours: at position 2.25 the result is sample 2 plus a quarter of the
            // way to sample 3.
            const float t = static_cast<float>(pos - static_cast<double>(i));
            // The sample after the last one is the first one for a loop, silence otherwise.
            const float next = i + 1 < s.size() ? s[i + 1] : (v.params.loop ? s[0] : 0.0f);
            const float sample = s[i] + (next - s[i]) * t;
            out[2 * f] += sample * left;
            out[2 * f + 1] += sample * right;
            pos += step;
        }
        v.position = pos;
    }
    // A step of 0 moves nothing; it wraps loops that ended past their last sample and removes
    // finished one-shots, silent ones included.
    std::erase_if(voices_, [](Voice& v) { return !Step(v, 0.0); });
    // Clamped after all voices are summed, so 0.8 + 0.8 is cut to 1, while 0.8 + 0.8 - 0.7 still
    // comes out as 0.9.
    for (size_t i = 0; i < static_cast<size_t>(frames) * kChannels; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// Takes no lock itself: the caller must hold mutex_, which can't be locked twice by one thread.
// The pointer holds only until the voice list changes.
AudioMixer::Voice* AudioMixer::Find(VoiceId id) {
    for (Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

const AudioMixer::Voice* AudioMixer::Find(VoiceId id) const {
    for (const Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

// Leaves a surviving voice below the clip's length. A count of 0 would break the fmod, but Play
// turns such clips away.
bool AudioMixer::Step(Voice& voice, double samples) {
    const double count = static_cast<double>(voice.clip->SampleCount());
    voice.position += samples;
    if (voice.position < count) return true;
    if (!voice.params.loop) return false;
    voice.position = std::fmod(voice.position, count);
    return true;
}

}  // namespace tw
