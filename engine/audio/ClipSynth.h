#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace tw {

// Makes every sound the game plays from code, so no sound files ship. The same name always
// gives the same samples.
class ClipSynth {
  public:
    static const std::vector<std::string>& Names();
    // Null for a name that is not one of Names().
    static std::shared_ptr<const AudioClip> Make(const std::string& name);
    // How many samples Make(name) gives, without making them; 0 for an unknown name.
    static size_t SampleCount(const std::string& name);
    static std::vector<std::shared_ptr<const AudioClip>> MakeAll();
};

}  // namespace tw
