// Everything a track template is built from, as read from content/tracks/<COUNTRY>.json.
//
// Conventions, for the files and for everything built from them:
// - y is up and the ground is the (x, z) plane, in metres. A ground position is a glm::vec2
//   holding (x, z): its .x is world x and its .y is world z. ToWorld() lifts it to 3D.
// - Headings are degrees about +y: 0 faces +z, 90 faces +x, so the forward direction of heading h
//   is (sin h, cos h) in (x, z). HeadingDirection() and HeadingOf() convert.
// - Closed loops (centre line, route, walls) list every point once; the last joins the first.
// - The centre line and the route run in driving order. Centre-line point 0 is on the
//   start/finish line, and the last checkpoint lies across the road there.
// - Walls wind by what they hold in, with (x, z) taken as a plane's (x, y): an outer wall winds
//   clockwise (negative signed area), an inner wall counter-clockwise. A one-sided chain built
//   from the points in file order thus faces the road.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "race/LevelData.h"

inline constexpr int kMaxKarts = 6;  // spawn points a track may hold; a battle arena holds exactly this many

// What a track file may hold and the game still runs in good time: the content check refuses more.
inline constexpr int kMaxCheckpoints = 200;
inline constexpr float kMinCheckpointSpacing = 5.0f;  // metres along the road between checkpoints
inline constexpr int kMaxRoutePoints = 2000;
inline constexpr float kMaxRouteStep = 30.0f;       // metres along the road between route points
inline constexpr int kMaxPickups = 100;             // of each kind
inline constexpr int kMaxLinePoints = 5000;         // centre line, each wall
inline constexpr int kMaxTrackItems = 1000;         // barriers, scenery, finish effects
inline constexpr float kMaxCheckpointSkew = 60.0f;  // degrees between a checkpoint's heading and the road

struct TrackPalette {  // rgb 0..1
    glm::vec3 ground{}, road{}, kerb{}, verge{}, sky{}, fog{}, accent{};
};

// A line across the road that karts pass in `heading`'s direction; `width` is its full length.
struct TrackCheckpoint {
    glm::vec2 position{};
    float heading = 0;
    float width = 0;
};

struct TrackSpawnPoint {
    glm::vec2 position{};
    float heading = 0;
};

// Time pickups give `value` seconds, fuel cans `value` litres.
struct TrackPickup {
    glm::vec2 position{};
    float value = 0;
};

// A tyre stack: a box of `size` (local x, local z) metres, its local +z along `heading`.
// Names contain "Tires" so the authoring tools find them.
struct TrackBarrier {
    std::string name;
    glm::vec2 position{};
    glm::vec2 size{};
    float heading = 0;
    bool collider = true;  // false: drawn, but karts pass through it
};

struct TrackWall {
    bool inner = false;  // false: the outer boundary
    std::vector<glm::vec2> points;
};

enum class FinishEffectKind { Smoke, Graffiti };

// Switched on in pairs, in file order, by the win celebration.
struct TrackFinishEffect {
    FinishEffectKind kind = FinishEffectKind::Smoke;
    glm::vec2 position{};
};

// Decoration; `kind` is one of SceneryKinds(), sized to fit SceneryFootprint(kind) * scale.
struct TrackScenery {
    std::string kind;
    glm::vec2 position{};
    float heading = 0;
    float scale = 1;
};

struct TrackData {
    CountryNames country = CountryNames::INDIA;
    std::string displayName;
    TrackPalette palette;
    float width = 0;  // road width
    std::vector<glm::vec2> centerLine;
    std::vector<TrackCheckpoint> checkpoints;  // driving order; the last is the finish line
    std::vector<TrackSpawnPoint> spawnPoints;  // the player's first, then the grid behind it
    std::vector<glm::vec2> route;              // computer drivers' waypoints along the racing line
    std::vector<TrackPickup> timePickups;
    std::vector<TrackPickup> fuelPickups;
    std::vector<TrackBarrier> barriers;
    std::vector<TrackWall> walls;  // the outer boundary first; arenas have no inner wall
    glm::vec2 finishPoint{};       // what the camera looks at after the win
    std::vector<TrackFinishEffect> finishEffects;
    std::vector<TrackScenery> scenery;
    bool isArena = false;  // an open area with obstacles rather than a circuit

    float LapLength() const;  // along the centre line
};

glm::vec2 HeadingDirection(float headingDegrees);
float HeadingOf(glm::vec2 direction);  // 0 <= result < 360
inline glm::vec3 ToWorld(glm::vec2 ground, float y = 0) {
    return {ground.x, y, ground.y};
}

// The scenery kinds the game can draw, and the radius (metres, at scale 1) each one fits in;
// 0 for an unknown kind.
const std::vector<std::string>& SceneryKinds();
float SceneryFootprint(std::string_view kind);
