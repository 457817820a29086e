/*
 * Turns track data into a tree of scene objects under one root and wires their handles into the
 * LevelManager on that root. The level's lists keep the order of the track's own, whatever order
 * the objects are made in. Once the objects stand, Build hands the root to Visuals::DressTrack,
 * which finds several of the holders by name. From wraps the same work in a template that loads
 * the data afresh for each copy.
 */
#include "scenes/TrackTemplate.h"

#include "engine/AudioSource.h"
#include "engine/Log.h"
#include "engine/physics/Collider.h"
#include "modes/Fuel.h"
#include "modes/Timer.h"
#include "race/ContentLoader.h"
#include "race/LevelManager.h"
#include "scenes/Visuals.h"
#include "tracking/CheckPointChecker.h"
#include "tracking/FinishPointEffects.h"
#include "vehicle/WaypointRoute.h"

namespace {
constexpr float kCheckpointDepth = 2.0f;  // along the road: a kart moves well under this per physics step
constexpr float kPickupSize = 2.0f;

// Sets local values, so ground coordinates are read relative to `parent` and moving the root moves
// the whole track.
tw::GameObject* Place(tw::Scene& scene, tw::GameObject* parent, const std::string& name, glm::vec2 ground,
                      float heading = 0.0f) {
    tw::GameObject* o = scene.CreateObject(name, parent);
    o->transform.localPosition = ToWorld(ground);
    o->transform.localRotation = tw::Transform::YawRotation(heading);
    return o;
}

// Makes one trigger volume per pickup, in the order of the data, and appends its handle to `list`.
// Build pairs handles with values by index, so skipping or sorting entries here would give pickups
// the wrong values.
void AddPickups(tw::Scene& scene, tw::GameObject* root, const std::string& holder, const std::string& name,
                const std::vector<TrackPickup>& pickups, std::vector<tw::Handle<tw::GameObject>>& list,
                tw::Handle<tw::GameObject>& parentField) {
    tw::GameObject* parent = scene.CreateObject(holder, root);
    parent->SetActive(false);  // the match type that uses them switches them on
    parentField = parent->handle();
    for (size_t i = 0; i < pickups.size(); ++i) {
        tw::GameObject* pickup = Place(scene, parent, name + std::to_string(i + 1), pickups[i].position);
        auto* volume = pickup->AddComponent<tw::BoxCollider>();
        volume->isTrigger = true;
        volume->size = glm::vec3(kPickupSize);
        pickup->AddComponent<tw::AudioSource>();
        list.push_back(pickup->handle());
    }
}
}  // namespace

// With no owner given, DressTrack takes its own copy of the track, so the caller's data need not
// outlive this call.
tw::GameObject* TrackTemplate::Build(tw::Scene& scene, const TrackData& track, tw::GameObject* parent) {
    return Build(scene, track, nullptr, parent);
}

tw::GameObject* TrackTemplate::Build(tw::Scene& scene, const TrackData& track,
                                     std::shared_ptr<const TrackData> kept, tw::GameObject* parent) {
    tw::GameObject* root = scene.CreateObject(std::string("Track_") + CountryName(track.country), parent);
    auto* level = root->AddComponent<LevelManager>();

    scene.CreateObject("Road", root);

    tw::GameObject* walls = scene.CreateObject("Walls", root);
    int innerCount = 0;
    for (const TrackWall& wall : track.walls) {
        // Inner walls are numbered from 1 and keep karts outside them; an outer wall has no number
        // and keeps them in.
        const std::string name = wall.inner ? "InnerWall" + std::to_string(++innerCount) : "OuterWall";
        auto* collider = scene.CreateObject(name, walls)->AddComponent<tw::WallCollider>();
        collider->points = wall.points;
        collider->loop = true;
        collider->side =
            wall.inner ? tw::WallCollider::Side::KeepOutside : tw::WallCollider::Side::KeepInside;
    }

    tw::GameObject* checkpoints = scene.CreateObject("CheckPoints", root);
    // The lap line is made first, so that a scene search meets it before the other checkpoints:
    // the battle switches off the first checkpoint it finds when that is the finish line. The
    // level's list stays in driving order.
    const size_t checkpointCount = track.checkpoints.size();
    level->rankPositionCheckPoints.resize(checkpointCount);
    for (size_t k = 0; k < checkpointCount; ++k) {
        // Starts at the last checkpoint and then wraps round: with 4 checkpoints, k = 0, 1, 2, 3
        // gives i = 3, 0, 1, 2. The list was sized beforehand because it is filled out of order.
        // With no checkpoints the body never runs, so nothing is divided by zero.
        const size_t i = (k + checkpointCount - 1) % checkpointCount;
        const TrackCheckpoint& cp = track.checkpoints[i];
        const bool lapLine = i + 1 == track.checkpoints.size();
        tw::GameObject* o =
            Place(scene, checkpoints, lapLine ? "FinishPoint" : "CheckPoint" + std::to_string(i + 1),
                  cp.position, cp.heading);
        auto* volume = o->AddComponent<tw::BoxCollider>();
        volume->isTrigger = true;
        volume->size = glm::vec3(cp.width, 2.0f, kCheckpointDepth);
        o->AddComponent<CheckPointChecker>();
        level->rankPositionCheckPoints[i] = o->handle();
    }

    tw::GameObject* spawns = scene.CreateObject("SpawnPoints", root);
    for (size_t i = 0; i < track.spawnPoints.size(); ++i) {
        const TrackSpawnPoint& sp = track.spawnPoints[i];
        level->vehiclePositions.push_back(
            Place(scene, spawns, "SpawnPoint" + std::to_string(i), sp.position, sp.heading)->handle());
    }

    auto* route = scene.CreateObject("WaypointsAI", root)->AddComponent<tw::WaypointRoute>();
    for (const glm::vec2& p : track.route) route->points.push_back(ToWorld(p));
    route->loop = true;
    level->waypointsAIContainer = route->HandleAs<tw::WaypointRoute>();

    AddPickups(scene, root, "TimePickups", "TimePickup", track.timePickups, level->timeCheckPoints,
               level->timeCheckPointParent);
    AddPickups(scene, root, "FuelPickups", "FuelCan", track.fuelPickups, level->fuelTankObj,
               level->fuelTankParent);
    // Each pickup gives the value its track file sets.
    for (size_t i = 0; i < level->timeCheckPoints.size(); ++i) {
        auto* time = level->timeCheckPoints[i]->AddComponent<Timer>();
        time->value = track.timePickups[i].value;
        time->pickupClip = "TimePickup";
    }
    for (size_t i = 0; i < level->fuelTankObj.size(); ++i) {
        auto* fuel = level->fuelTankObj[i]->AddComponent<Fuel>();
        fuel->value = track.fuelPickups[i].value;
        fuel->pickupClip = "FuelPickup";
    }

    tw::GameObject* barriers = scene.CreateObject("Barriers", root);
    for (const TrackBarrier& b : track.barriers) {
        tw::GameObject* stack = Place(scene, barriers, b.name, b.position, b.heading);
        if (!b.collider) continue;
        auto* box = stack->AddComponent<tw::BoxCollider>();
        // The data's size lies on the ground plane, so its y becomes the box's depth along z: a
        // size of (3, 2) makes a box 3 by 1 by 2.
        box->size = glm::vec3(b.size.x, 1.0f, b.size.y);
    }

    level->finishPoint = Place(scene, root, "FinishLookAt", track.finishPoint)->handle();
    tw::GameObject* effectsRoot = scene.CreateObject("FinishEffects", root);
    auto* effects = effectsRoot->AddComponent<FinishPointEffects>();
    int smoke = 0, graffiti = 0;
    for (const TrackFinishEffect& e : track.finishEffects) {
        // The names matter here: DressFinishEffects takes an object whose name starts with "Smoke"
        // for a cloud and gives any other a painted wall.
        const bool isSmoke = e.kind == FinishEffectKind::Smoke;
        tw::GameObject* o =
            Place(scene, effectsRoot,
                  isSmoke ? "Smoke" + std::to_string(++smoke) : "Graffiti" + std::to_string(++graffiti),
                  e.position);
        o->SetActive(false);
        (isSmoke ? effects->smokeEffects : effects->graffeti).push_back(o->handle());
    }
    level->vfxEffects = effects->HandleAs<FinishPointEffects>();

    tw::GameObject* scenery = scene.CreateObject("Scenery", root);
    for (size_t i = 0; i < track.scenery.size(); ++i) {
        const TrackScenery& s = track.scenery[i];
        // These objects get only a name and a transform here; the scenery tiles are made from the
        // track data in TrackLook::Build.
        tw::GameObject* o = Place(scene, scenery, s.kind + std::to_string(i + 1), s.position, s.heading);
        o->transform.localScale = glm::vec3(s.scale);
    }
    // Comes after the holders are made, because it looks up TimePickups, FuelPickups and
    // FinishEffects by name and skips one it cannot find.
    Visuals::DressTrack(scene, *root, track, std::move(kept));
    return root;
}

ObjectTemplate TrackTemplate::From(std::function<std::shared_ptr<const TrackData>()> load) {
    return ObjectTemplate([load](tw::Scene& scene, tw::GameObject* parent) -> tw::GameObject* {
        std::shared_ptr<const TrackData> data;
        // Only ContentError is turned into a missing track; any other exception passes on to
        // whoever makes the copy.
        try {
            data = load();
        } catch (const ContentError& e) {
            tw::Log::Error(e.what());
            return nullptr;
        }
        // The same data goes in twice, as the track to read and as the owner to keep, so the look
        // shares it instead of copying. A null from `load` gives no track, with nothing logged.
        return data ? Build(scene, *data, data, parent) : nullptr;
    });
}
