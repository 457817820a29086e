#pragma once
#include <memory>

#include "engine/Scene.h"
#include "race/ObjectTemplate.h"
#include "race/TrackData.h"

// Builds a whole track from its data: road, walls, checkpoint volumes (the last, the lap line, is
// named "FinishPoint"), spawn points, the computer route, pickups under parents that are kept off,
// tyre barriers, the finish look-at point and effects, scenery, and a LevelManager on the root.
class TrackTemplate {
  public:
    TrackTemplate() = delete;

    static tw::GameObject* Build(tw::Scene& scene, const TrackData& track, tw::GameObject* parent = nullptr);
    // The same, the look keeping `kept` (which holds `track`) for what it makes later, not a copy.
    static tw::GameObject* Build(tw::Scene& scene, const TrackData& track,
                                 std::shared_ptr<const TrackData> kept, tw::GameObject* parent);
    // A template that builds from `load()` each time it is copied; a load that throws
    // ContentError is logged and yields no track.
    static ObjectTemplate From(std::function<std::shared_ptr<const TrackData>()> load);
};
