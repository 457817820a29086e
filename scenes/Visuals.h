#pragma once
#include <memory>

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
    // The road, structures and scenery are made at the first frame that is drawn (see TrackLook).
    static void DressTrack(tw::Scene& scene, tw::GameObject& root, const TrackData& track,
                           std::shared_ptr<const TrackData> kept = nullptr);
    // A kart's body in its colour, its driver, four wheels that turn and steer, a shadow and its
    // minimap marker (the player's stands out).
    static void DressKart(tw::Scene& scene, tw::GameObject& kart, const glm::vec3& colour, bool player);
    // Arrows and pedals on the race screen's touch controls under `ui`, which light up while held.
    static void DressTouchControls(tw::Scene& scene, tw::GameObject& ui);
};

// On a track's "Look" object: the track's static meshes (ground, verges, road, kerbs, walls, tyre
// stacks, the finish arch and the scenery), cut into tiles under it ("Surface1", "Structures1",
// "Scenery1" ...). They are made in the first frame that a renderer draws, just before it draws, so
// a race that draws nothing (headless, a benchmark) never builds them.
class TrackLook : public tw::Component {
  public:
    std::shared_ptr<const TrackData> track;

    void OnGUI() override;
    // Makes the tiles now, if they are not made yet.
    void Build();
    bool built() const { return built_; }

  private:
    bool built_ = false;
};
