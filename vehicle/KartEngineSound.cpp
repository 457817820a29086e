#include "vehicle/KartEngineSound.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "vehicle/CarController.h"
#include "vehicle/PlayerVehicle.h"

namespace tw {

CarController* KartEngineSound::Car() const {
    return car_.get();
}
AudioSource* KartEngineSound::Source() const {
    return source_.get();
}

void KartEngineSound::Awake() {
    if (CarController* car = GetComponent<CarController>()) car_ = car->HandleAs<CarController>();
    // The kart may carry other sources (pickup or crash sounds); the note gets one of its own.
    AudioSource* source = gameObject().AddComponent<AudioSource>();
    source->clip = clip;
    source->loop = true;
    source_ = source->HandleAs<AudioSource>();
}

float KartEngineSound::TargetPitch() const {
    const CarController* car = Car();
    if (!car) return idlePitch;
    const float t = std::clamp(
        (car->engineRPM() - CarController::kIdleRPM) / (CarController::kMaxRPM - CarController::kIdleRPM),
        0.0f, 1.0f);
    // Halfway between idle and top revolutions the defaults give 0.75 + 1.25 * 0.5 = 1.375.
    return idlePitch + (maxPitch - idlePitch) * t;
}

float KartEngineSound::TargetVolume() const {
    const CarController* car = Car();
    if (!car || Time::timeScale <= 0.0f) return 0.0f;
    if (audible && !audible()) return 0.0f;
    const float rev = std::clamp(
        (car->engineRPM() - CarController::kIdleRPM) / (CarController::kMaxRPM - CarController::kIdleRPM),
        0.0f, 1.0f);
    const float push = std::clamp(std::abs(car->throttleInput), 0.0f, 1.0f);
    // Half revs at full throttle give a weight of 0.6 * 0.5 + 0.4 = 0.7, so the defaults yield
    // 0.22 + 0.33 * 0.7 = 0.451.
    float volume = idleVolume + (maxVolume - idleVolume) * (0.6f * rev + 0.4f * push);
    const CarController* player = PlayerVehicle::Active();
    if (player && player != car) {
        const float d = glm::distance(player->transform().position(), car->transform().position());
        const float span = std::max(0.1f, silentDistance - fullVolumeDistance);
        // With the defaults, a kart 39 m away keeps 0.7 * (1 - 31 / 62) = 0.35 of its volume. The
        // floor on span prevents a division by zero when both distances are equal.
        volume *= 0.7f * std::clamp(1.0f - (d - fullVolumeDistance) / span, 0.0f, 1.0f);
    }
    return volume;
}

void KartEngineSound::OnEnable() {
    if (AudioSource* source = Source()) {
        source->SetPitch(TargetPitch());
        source->SetVolume(TargetVolume());
        if (!source->isPlaying()) source->Play();
    }
}

namespace {
// Setting what a source already holds changes nothing: the note stays as it is and the sound
// device is not asked again (a kart far away sits at silence, one at full revs at its top note).
// A value the source keeps unchanged is one already in its range, so these are the very values
// the setters would keep.
bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
}  // namespace

void KartEngineSound::Update() {
    AudioSource* source = Source();
    if (!source) return;
    // Eased, so gear changes and bumps do not click.
    const float k = std::clamp(Time::unscaledDeltaTime * 12.0f, 0.0f, 1.0f);
    const float pitch = source->pitch() + (TargetPitch() - source->pitch()) * k;
    if (!SameBits(pitch, source->pitch())) source->SetPitch(pitch);
    const float volume = source->volume() + (TargetVolume() - source->volume()) * k;
    if (!SameBits(volume, source->volume())) source->SetVolume(volume);
    if (!source->isPlaying() && source->isActiveAndEnabled()) source->Play();
}

void KartEngineSound::OnDisable() {
    if (AudioSource* source = Source()) source->Stop();
}

}  // namespace tw
