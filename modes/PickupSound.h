#pragma once
#include <string>

namespace tw {
class GameObject;
}

// The one rule both pickup kinds follow for their sound.
class PickupSound {
  public:
    PickupSound() = delete;
    // Plays the clip once on the object's own sound source, only while "SoundCheck" is above 0.
    static void Play(tw::GameObject& pickup, const std::string& clip);
};
