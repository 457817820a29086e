#pragma once
#include <string>

#include "engine/gfx/MeshData.h"
#include "race/TrackData.h"

// The decoration of the seven countries, one shape per scenery kind (temples and tuk-tuk stalls,
// pagodas and stilt houses, dunes and towers, gates and neon blocks, jungle trees, pines,
// billboards and city blocks; palms, hills, grandstands and floodlights wherever they stand), each
// at scale 1 facing heading 0 and inside its kind's footprint.
class SceneryMeshes {
  public:
    SceneryMeshes() = delete;

    // Empty for an unknown kind. `variant` picks among small differences (heights, colours).
    static tw::MeshData Make(const std::string& kind, const TrackPalette& palette, int variant);
    // Every scenery item of the track placed, scaled and turned, in one mesh.
    static tw::MeshData Batch(const TrackData& track);
};
