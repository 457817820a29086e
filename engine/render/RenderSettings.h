#pragma once
#include "engine/gfx/Lighting.h"

namespace tw {

// The light and fog of the loaded scene. Whatever builds the world (a track, a menu backdrop) sets
// them; the renderer reads them every frame. Engine::Reset puts the defaults back.
class RenderSettings {
  public:
    static Lighting& lighting();
    static void Reset();
};

}  // namespace tw
