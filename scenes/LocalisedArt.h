#pragma once
#include "engine/Scene.h"
#include "race/TrackData.h"

// The pieces of the race that are dressed for the selected country, and the crowd on the stands.
class LocalisedArt {
  public:
    LocalisedArt() = delete;

    // Under a track's root: a banner under the finish arch (its texture by country), a flag sprite
    // on top of the arch, a poster on every billboard (its material by country) and a cheering
    // crowd on every stand, all of one shared material that changes frame every 0.3 s.
    static void DressTrack(tw::Scene& scene, tw::GameObject& root, const TrackData& track);
    // On the race's start screen: the country's badge beside the start lights (`lights` holds them).
    static void DressStartScreen(tw::Scene& scene, tw::GameObject& lights);

    // Frames of the stands' crowd, in order.
    static const char* const kCrowdFrames[4];
};
