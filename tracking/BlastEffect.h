#pragma once
#include "engine/Component.h"

// The explosion shown where a battle kart is destroyed: its visual swells and vanishes.
class BlastEffect : public tw::Component {
  public:
    tw::Handle<tw::GameObject> visual;  // shown while the blast plays
    float duration = 1.2f;              // seconds of game time
    float growth = 3.0f;                // scale reached at the end

    void Play();
    bool isPlaying() const { return playing_; }
    int timesPlayed() const { return timesPlayed_; }

    void LateUpdate() override;

  private:
    bool playing_ = false;
    float elapsed_ = 0.0f;
    int timesPlayed_ = 0;
};
