/*
 * Gives the race's objects their meshes, tints, layers and icons. DressTrack hangs looks on the
 * holders TrackTemplate made and leaves the large static meshes to TrackLook, which builds them
 * once when there is a renderer. DressKart sets up empty mesh renderers and hands them to
 * KartVisual to fill. The layers set here decide which cameras see a mesh, so the main view and
 * the minimap can differ.
 */
#include "scenes/Visuals.h"

#include <cmath>
#include <memory>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/gfx/MeshBuilder.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widgets.h"
#include "scenes/KartMeshes.h"
#include "scenes/KartVisual.h"
#include "scenes/LocalisedArt.h"
#include "scenes/PressedLook.h"
#include "scenes/SceneryMeshes.h"
#include "scenes/SmokeCloud.h"
#include "scenes/Spinner.h"
#include "scenes/TrackAtmosphere.h"
#include "scenes/TrackMeshes.h"

using tw::GameObject;
using tw::MeshData;

namespace {

constexpr int kSmokePuffs = 6;
constexpr float kPickupHeight = 1.1f;

// `mesh` may be null: DressKart makes its renderers empty and has KartVisual supply the meshes.
tw::MeshRenderer* AddMesh(tw::Scene& scene, GameObject* parent, const std::string& name,
                          std::shared_ptr<const MeshData> mesh, int layer = 0) {
    GameObject* o = scene.CreateObject(name, parent);
    auto* r = o->AddComponent<tw::MeshRenderer>();
    r->mesh = std::move(mesh);
    r->layer = layer;
    return r;
}

void AddTiles(tw::Scene& scene, GameObject* parent, const std::string& name, const MeshData& mesh,
              int layer) {
    int n = 0;
    for (MeshData& tile : TrackMeshes::Tiles(mesh, Visuals::kTileSize))
        AddMesh(scene, parent, name + std::to_string(++n), std::make_shared<const MeshData>(std::move(tile)),
                layer);
}

// The pickups under one holder share a single mesh. The look is a child object, so raising it
// leaves the pickup itself, and with it the trigger volume, where the track put it.
void DressPickups(tw::Scene& scene, GameObject* holder, const std::shared_ptr<const MeshData>& mesh) {
    if (!holder) return;
    for (GameObject* pickup : holder->children()) {
        tw::MeshRenderer* look = AddMesh(scene, pickup, "Look", mesh);
        look->gameObject().transform.localPosition = glm::vec3(0.0f, kPickupHeight, 0.0f);
        look->gameObject().AddComponent<Spinner>();
    }
}

void DressFinishEffects(tw::Scene& scene, GameObject* holder, const TrackData& track) {
    if (!holder) return;
    const auto puff = std::make_shared<const MeshData>(KartMeshes::SmokePuff());
    const glm::vec2 finish = track.checkpoints.empty() ? glm::vec2(0.0f) : track.checkpoints.back().position;
    int graffiti = 0;
    for (GameObject* effect : holder->children()) {
        if (effect->name.rfind("Smoke", 0) == 0) {
            auto* cloud = effect->AddComponent<SmokeCloud>();
            for (int i = 0; i < kSmokePuffs; ++i) {
                tw::MeshRenderer* r = AddMesh(scene, effect, "Puff" + std::to_string(i + 1), puff);
                r->tint = glm::vec4(1.0f, 1.0f, 1.0f, 0.5f);
                cloud->puffs.push_back(r->HandleAs<tw::MeshRenderer>());
            }
        } else {
            tw::MeshRenderer* wall = AddMesh(
                scene, effect, "Wall", std::make_shared<const MeshData>(KartMeshes::Graffiti(++graffiti)));
            // Painted side towards the finish line.
            const glm::vec3 at = effect->transform.position();
            // World x and z stand for the ground plane's x and y: a wall at x 10, z 5 with the
            // finish at (0, 5) faces along (-10, 0).
            wall->gameObject().transform.localRotation =
                tw::Transform::YawRotation(HeadingOf(finish - glm::vec2(at.x, at.z)));
        }
    }
}

}  // namespace

void Visuals::DressTrack(tw::Scene& scene, GameObject& root, const TrackData& track,
                         std::shared_ptr<const TrackData> kept) {
    GameObject* look = scene.CreateObject("Look", &root);
    auto* tiles = look->AddComponent<TrackLook>();
    // The tiles are built later, when the caller's track may be gone, so the look must own its
    // data: it shares `kept` if given and copies the track otherwise.
    tiles->track = kept ? std::move(kept) : std::make_shared<const TrackData>(track);

    DressPickups(scene, root.FindChild("TimePickups"),
                 std::make_shared<const MeshData>(KartMeshes::TimePickup()));
    DressPickups(scene, root.FindChild("FuelPickups"),
                 std::make_shared<const MeshData>(KartMeshes::FuelCan()));
    DressFinishEffects(scene, root.FindChild("FinishEffects"), track);
    LocalisedArt::DressTrack(scene, root, track);

    auto* air = root.AddComponent<TrackAtmosphere>();
    air->sky = glm::vec3(TrackMeshes::Vivid(track.palette.sky, 1.1f));
    air->fog = track.palette.fog;
    air->ground = track.palette.ground;
    air->sceneryLayer = kSceneryLayer;
    air->mapLayer = kMapLayer;
    air->kartLayer = kKartLayer;
}

// Without a renderer it stays enabled and tries again at the next call; after building it switches
// itself off, so the work is done once.
void TrackLook::OnGUI() {
    if (!tw::Engine::renderer()) return;
    Build();
    SetEnabled(false);
}

// Can also be called directly, before the first drawn frame; `built_` keeps a second call from
// making the tiles twice.
void TrackLook::Build() {
    if (built_ || !track) return;
    built_ = true;
    tw::Scene& scene = gameObject().scene();
    GameObject* look = &gameObject();
    MeshData structures = TrackMeshes::Walls(*track);
    // Walls, barriers and arch are merged before cutting, so a tile that holds all three kinds
    // needs one renderer instead of three.
    tw::MeshBuilder::Append(structures, TrackMeshes::Barriers(*track));
    tw::MeshBuilder::Append(structures, TrackMeshes::FinishArch(*track));
    AddTiles(scene, look, "Surface", TrackMeshes::Surface(*track), 0);
    AddTiles(scene, look, "Structures", structures, 0);
    AddTiles(scene, look, "Scenery", SceneryMeshes::Batch(*track), Visuals::kSceneryLayer);
}

// For karts other than the player's, the suit is the inverse colour moved 30 percent towards light
// grey: red (1, 0, 0) inverts to (0, 1, 1) and ends as (0.27, 0.97, 0.97). The player's suit is a
// fixed blue.
void Visuals::DressKart(tw::Scene& scene, GameObject& kart, const glm::vec3& colour, bool player) {
    GameObject* body = kart.FindChild("Body");
    if (!body) body = scene.CreateObject("Body", &kart);
    auto* shell = body->AddComponent<tw::MeshRenderer>();
    shell->layer = kKartLayer;
    // Suits in a lighter partner of the kart's colour.
    const glm::vec3 suit =
        player ? glm::vec3(0.15f, 0.35f, 0.85f) : glm::mix(glm::vec3(1.0f) - colour, glm::vec3(0.9f), 0.3f);
    tw::MeshRenderer* driver = AddMesh(scene, body, "Driver", nullptr, kKartLayer);

    // The meshes themselves are made by KartVisual in the first frame that is drawn.
    auto* spin = body->AddComponent<KartVisual>();
    spin->driver = driver->HandleAs<tw::MeshRenderer>();
    spin->frontRadius = KartMeshes::kFrontWheelRadius;
    spin->rearRadius = KartMeshes::kRearWheelRadius;
    const glm::vec3 f = KartMeshes::kFrontLeft, r = KartMeshes::kRearLeft;
    // Right wheels mirror the left ones by negating x. The order here, in `names` and in
    // `spin->wheels` must stay the same: front left, front right, rear left, rear right.
    const glm::vec3 places[4] = {f, {-f.x, f.y, f.z}, r, {-r.x, r.y, r.z}};
    const char* names[4] = {"WheelFrontLeft", "WheelFrontRight", "WheelRearLeft", "WheelRearRight"};
    for (int i = 0; i < 4; ++i) {
        tw::MeshRenderer* wheel = AddMesh(scene, body, names[i], nullptr, kKartLayer);
        wheel->gameObject().transform.localPosition = places[i];
        spin->wheels[static_cast<size_t>(i)] = wheel->gameObject().handle();
    }

    tw::MeshRenderer* shadow = AddMesh(scene, body, "Shadow", nullptr, kKartLayer);
    shadow->tint = glm::vec4(1.0f, 1.0f, 1.0f, 0.38f);
    tw::MeshRenderer* marker = AddMesh(scene, body, "MapMarker", nullptr, kMapLayer);
    marker->gameObject().transform.localPosition = glm::vec3(0.0f, 3.0f, 0.0f);
    marker->unlit = true;
    // The player's marker is drawn over the others.
    marker->renderQueue = player ? 1 : 0;
    // Also lifted from 3.0 to 3.5, so it sits above another kart's marker when seen from over the
    // track.
    if (player) marker->gameObject().transform.localPosition.y = 3.5f;
    spin->look = {colour,
                  suit,
                  player,
                  shell->HandleAs<tw::MeshRenderer>(),
                  shadow->HandleAs<tw::MeshRenderer>(),
                  marker->HandleAs<tw::MeshRenderer>()};
    // Comes last, once the driver, wheels and look are filled in. With no renderer yet, the meshes
    // stay unmade here.
    if (tw::Engine::renderer()) spin->MakeMeshes();
}

void Visuals::DressTouchControls(tw::Scene& scene, GameObject& ui) {
    struct Icon {
        const char* button;
        const char* sprite;
    };
    for (const Icon& icon : {Icon{"LeftButton", "ArrowLeft"}, Icon{"RightButton", "ArrowRight"},
                             Icon{"GasButton", "PedalGas"}, Icon{"BrakeButton", "PedalBrake"}}) {
        GameObject* button = ui.FindChild(icon.button);
        if (!button) continue;
        button->AddComponent<PressedLook>();
        auto* image = scene.CreateObject("Icon", button)->AddComponent<tw::Image>();
        image->sprite = icon.sprite;
        image->Stretch();
        // Makes the icon 30 units smaller than the stretched button each way: a 130 unit button
        // gets a 100 unit icon.
        image->sizeDelta = glm::vec2(-30.0f);
        image->preserveAspect = true;
        image->color = glm::vec4(1.0f, 1.0f, 1.0f, 0.9f);
    }
}
