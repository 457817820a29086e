#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/render/Material.h"

// The stands' crowd: from its start, puts the next frame on the shared crowd material every 0.3 s of
// game time, so every stand drawn with that material cheers in step. The first frame shown is
// frame 1 (frame 0 with a single frame).
class SpritesSwap : public tw::Component {
  public:
    static constexpr float kFrameSeconds = 0.3f;

    std::vector<std::string> spectatorAnimSprites;  // picture names
    std::shared_ptr<tw::Material> spectatorMaterial;
    int i = 1;

    void Start() override;

  private:
    tw::Routine Swap();
};
