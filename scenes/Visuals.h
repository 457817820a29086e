#pragma once
#include <glm/glm.hpp>

#include "engine/Scene.h"
#include "race/TrackData.h"

// Gives the race's objects their look. The track builder and the race scene call these once the
// objects exist; nothing here changes how the race plays.
class Visuals {
  public:
    Visuals() = delete;

    // Mesh layers (see Camera::cullingMask): scenery and kart bodies stay off the minimap, where
    // markers stand for the karts; the markers are seen only there.
    static constexpr int kSceneryLayer = 1;
    static constexpr int kMapLayer = 2;
    static constexpr int kKartLayer = 3;
    // Static meshes are cut into tiles this big, so what is out of view is not drawn.
    static constexpr float kTileSize = 80.0f;

    // Under a track's root as TrackTemplate built it: ground, verges, road, kerbs, walls, tyre
    // stacks, the finish line and arch, the country's scenery, looks for the pickups (spinning) and
    // the finish celebration (smoke, graffiti), and the country's sky and haze.
    static void DressTrack(tw::Scene& scene, tw::GameObject& root, const TrackData& track);
    // A kart's body in its colour, its driver, four wheels that turn and steer, a shadow and its
    // minimap marker (the player's stands out).
    static void DressKart(tw::Scene& scene, tw::GameObject& kart, const glm::vec3& colour, bool player);
    // Arrows and pedals on the race screen's touch controls under `ui`, which light up while held.
    static void DressTouchControls(tw::Scene& scene, tw::GameObject& ui);
};
