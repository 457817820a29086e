#pragma once
#include <functional>
#include <string>

#include "engine/Component.h"

namespace tw {

class AudioSource;
class CarController;

// A kart's engine note: a looping clip whose pitch and loudness follow the engine's revolutions
// (and the throttle), on the kart's own sound source. Karts far from the player's kart are
// quieter; while game time stands still (a paused race) the note is silent. Plays while the kart
// is switched on and `audible` (when set) allows.
class KartEngineSound : public Component {
  public:
    std::string clip = "EngineLoop";
    float idlePitch = 0.75f;
    float maxPitch = 2.0f;
    float idleVolume = 0.22f;
    float maxVolume = 0.55f;
    float fullVolumeDistance = 8.0f;  // metres from the player's kart
    float silentDistance = 70.0f;
    std::function<bool()> audible;

    // What the note should be now.
    float TargetPitch() const;
    float TargetVolume() const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

  private:
    CarController* Car() const;
    AudioSource* Source() const;
    Handle<AudioSource> source_;
    Handle<CarController> car_;
};

}  // namespace tw
