/*
 * Adds the country-dependent pictures to a track and to the start screen: the arch banner and
 * flag, billboard posters and the badge, along with the animated crowds on the stands. DressTrack
 * walks the track data, builds flat quads at the matching places and attaches the components that
 * localise them. Those components receive the selected country and their picture references from
 * the shared LocalisationContent. The crowds are not localised; they share one material, which a
 * single SpritesSwap is given together with the frames.
 */
#include "scenes/LocalisedArt.h"

#include <cmath>
#include <memory>

#include "engine/gfx/MeshData.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "frontend/SpritesSwap.h"
#include "localisation/LocalisationContent.h"
#include "localisation/LocalizeImage.h"
#include "localisation/LocalizeMeshMaterials.h"
#include "localisation/LocalizeMeshTexture.h"
#include "localisation/LocalizeSpriteRenderer.h"
#include "scenes/Visuals.h"

using tw::GameObject;

const char* const LocalisedArt::kCrowdFrames[4] = {"Crowd0", "Crowd1", "Crowd2", "Crowd3"};

namespace {

// A picture's rectangle in space, readable from the side `normal` points to: corners from the
// viewer's bottom left, counter-clockwise; drawn from behind as well.
void AddQuad(tw::MeshData& m, glm::vec3 bl, glm::vec3 br, glm::vec3 tr, glm::vec3 tl) {
    // Points towards the viewer for corners given in the order above. The corners must span an
    // area, or there is no direction to normalise.
    const glm::vec3 normal = glm::normalize(glm::cross(tr - bl, br - bl));
    // Taken before the corners are added, so indices refer to this quad: a second quad in the same
    // mesh starts at 4.
    const auto base = static_cast<uint32_t>(m.positions.size());
    const glm::vec3 corners[4] = {bl, br, tr, tl};
    // The picture's v runs downwards, so the bottom corners get 1 and the top ones 0.
    const glm::vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        m.positions.push_back(corners[i]);
        m.normals.push_back(normal);
        m.colors.push_back(glm::vec4(1.0f));
        m.uvs.push_back(uvs[i]);
    }
    // Two triangles, then the same two wound the other way, which keeps the quad visible from
    // behind when back faces are culled.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u, 0u, 2u, 1u, 0u, 3u, 2u}) m.indices.push_back(base + i);
}

GameObject* At(tw::Scene& scene, GameObject* parent, const std::string& name, glm::vec2 ground, float heading,
               float scale = 1.0f) {
    GameObject* o = scene.CreateObject(name, parent);
    o->transform.localPosition = ToWorld(ground);
    o->transform.localRotation = tw::Transform::YawRotation(heading);
    // A scale that is zero, negative or not finite falls back to 1, so bad track data cannot
    // collapse or mirror the object.
    o->transform.localScale = glm::vec3(std::isfinite(scale) && scale > 0.0f ? scale : 1.0f);
    return o;
}

tw::MeshRenderer* Renderer(GameObject* o, tw::MeshData mesh, int layer) {
    auto* r = o->AddComponent<tw::MeshRenderer>();
    r->mesh = std::make_shared<const tw::MeshData>(std::move(mesh));
    r->layer = layer;
    return r;
}

}  // namespace

// May be called for a track without checkpoints or scenery; it then leaves only an empty holder
// under the root.
void LocalisedArt::DressTrack(tw::Scene& scene, GameObject& root, const TrackData& track) {
    const auto content = LocalisationContent::Shared();
    GameObject* holder = scene.CreateObject("LocalisedArt", &root);

    if (!track.checkpoints.empty()) {
        // The last checkpoint serves as the line the arch stands over.
        const TrackCheckpoint& line = track.checkpoints.back();
        // An arena takes the width from the checkpoint itself, other tracks from the track. A
        // width of 12 gives a span of 15 and a half banner of 5.4, so the banner fills 72 percent
        // of the span.
        const float span = (track.isArena ? line.width : track.width) + 3.0f;
        GameObject* arch = At(scene, holder, "ArchBanner", line.position, line.heading);
        tw::MeshData banner;
        const float half = span * 0.36f, low = 4.75f, high = 5.95f;
        // One face towards each side of the line, each read the right way round from its side.
        AddQuad(banner, {-half, low, -0.46f}, {half, low, -0.46f}, {half, high, -0.46f},
                {-half, high, -0.46f});
        // Left and right are swapped here, since a viewer on the far side sees x running the other
        // way; without that the text would be mirrored.
        AddQuad(banner, {half, low, 0.46f}, {-half, low, 0.46f}, {-half, high, 0.46f}, {half, high, 0.46f});
        tw::MeshRenderer* r = Renderer(arch, std::move(banner), 0);
        r->sharedMaterial = std::make_shared<tw::Material>(tw::Material{"ArchBanner", glm::vec4(1.0f), ""});
        auto* texture = arch->AddComponent<LocalizeMeshTexture>();
        texture->currentCountry = content->selected;
        texture->localizeReference = content->Textures("ArchBanner");

        GameObject* flag = scene.CreateObject("ArchFlag", arch);
        flag->transform.localPosition = glm::vec3(0.0f, 9.0f, 0.0f);
        auto* sprite = flag->AddComponent<tw::SpriteRenderer>();
        sprite->size = glm::vec2(3.0f, 2.0f);
        auto* localFlag = flag->AddComponent<LocalizeSpriteRenderer>();
        localFlag->currentCountry = content->selected;
        localFlag->localizeReference = content->Images("ArchFlag");
    }

    // One material for every stand, so that a frame change made on it shows in all the crowds at
    // once.
    auto crowd =
        std::make_shared<tw::Material>(tw::Material{"CrowdMaterial", glm::vec4(1.0f), kCrowdFrames[1]});
    int stands = 0, billboards = 0;
    for (const TrackScenery& s : track.scenery) {
        if (s.kind == "billboard") {
            // Counted up before use, so names start at Poster1; stands are numbered separately.
            GameObject* o =
                At(scene, holder, "Poster" + std::to_string(++billboards), s.position, s.heading, s.scale);
            tw::MeshData poster;
            AddQuad(poster, {-3.75f, 5.2f, -0.31f}, {3.75f, 5.2f, -0.31f}, {3.75f, 8.6f, -0.31f},
                    {-3.75f, 8.6f, -0.31f});
            AddQuad(poster, {3.75f, 5.2f, 0.31f}, {-3.75f, 5.2f, 0.31f}, {-3.75f, 8.6f, 0.31f},
                    {3.75f, 8.6f, 0.31f});
            Renderer(o, std::move(poster), Visuals::kSceneryLayer);
            auto* material = o->AddComponent<LocalizeMeshMaterials>();
            material->currentCountry = content->selected;
            material->localizeReference = content->Materials("BillboardFace");
        } else if (s.kind == "stand") {
            GameObject* o =
                At(scene, holder, "Crowd" + std::to_string(++stands), s.position, s.heading, s.scale);
            // The sheet slopes with the seats, from 1.55 high at the front (z 4.2) to 6.15 at the
            // back (z -2.3).
            tw::MeshData people;
            // Over the steps, which come down towards the track (the stand's +z), read from there.
            AddQuad(people, {11.8f, 1.55f, 4.2f}, {-11.8f, 1.55f, 4.2f}, {-11.8f, 6.15f, -2.3f},
                    {11.8f, 6.15f, -2.3f});
            Renderer(o, std::move(people), Visuals::kSceneryLayer)->sharedMaterial = crowd;
        }
    }
    // The frame swapper is added once for the whole track, and only if there is a crowd to
    // animate.
    if (stands > 0) {
        auto* swap = holder->AddComponent<SpritesSwap>();
        swap->spectatorAnimSprites.assign(std::begin(kCrowdFrames), std::end(kCrowdFrames));
        swap->spectatorMaterial = crowd;
    }
}

void LocalisedArt::DressStartScreen(tw::Scene& scene, GameObject& lights) {
    const auto content = LocalisationContent::Shared();
    GameObject* o = scene.CreateObject("CountryBadge", &lights);
    auto* image = o->AddComponent<tw::Image>();
    // Anchored by its left edge to the left edge of the lights, the badge spans -130 to -20 and so
    // ends 20 short of them.
    image->anchorMin = image->anchorMax = image->pivot = glm::vec2(0.0f, 0.5f);
    image->anchoredPosition = glm::vec2(-130.0f, 0.0f);
    image->sizeDelta = glm::vec2(110.0f, 74.0f);
    image->preserveAspect = true;
    auto* local = o->AddComponent<LocalizeImage>();
    local->currentCountry = content->selected;
    local->localizeReference = content->Images("StartBadge");
}
