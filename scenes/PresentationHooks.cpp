/*
 * Attaches behaviours and a few extra objects to screens that are already built, finding several
 * of its targets by name. The lookups happen once, during the call, so the named objects must
 * exist beforehand; a missing panel, button or highlight is passed over. The menu's kart loop is
 * the largest part: AI drivers take three karts along a waypoint route to a trigger volume, whose
 * component holds handles to their start positions. Menu and Race add the same pair of guard
 * components.
 */
#include "scenes/PresentationHooks.h"

#include <algorithm>
#include <memory>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widgets.h"
#include "frontend/AlphaButtonClickMask.h"
#include "frontend/EventSystemChecker.h"
#include "frontend/ForcedReset.h"
#include "frontend/MainmenuAIStop.h"
#include "frontend/ObjectActivation.h"
#include "frontend/Setcount.h"
#include "frontend/rotate_object.h"
#include "localisation/LocalisationContent.h"
#include "localisation/LocalizeImage.h"
#include "race/LevelData.h"
#include "scenes/GarageScreen.h"
#include "scenes/MainMenuScene.h"
#include "scenes/MeshKit.h"
#include "scenes/RaceContent.h"
#include "scenes/Visuals.h"
#include "vehicle/AIDriver.h"
#include "vehicle/CarController.h"
#include "vehicle/WaypointRoute.h"

using tw::GameObject;

namespace {

// Each call makes another object, so a scene needs just one call; Menu and Race make one each.
void Guards(tw::Scene& scene) {
    GameObject* o = scene.CreateObject("PresentationGuards");
    o->AddComponent<EventSystemChecker>();
    o->AddComponent<ForcedReset>();
}

tw::MeshRenderer* Mesh(tw::Scene& scene, GameObject* parent, const std::string& name, tw::MeshData mesh) {
    auto* r = scene.CreateObject(name, parent)->AddComponent<tw::MeshRenderer>();
    // The mesh arrives by value and is moved into shared, constant storage, which spares a second
    // copy of its vertices.
    r->mesh = std::make_shared<const tw::MeshData>(std::move(mesh));
    return r;
}

// A raised road behind the kart stand, driven left to right just above the menu camera's eye, so
// the karts pass against the sky between the title and the Play button. Karts that reach its end
// are sent back to its start, off the left of the screen, so three of them keep passing.
void KartLoop(tw::Scene& scene, GameObject* backdrop, const RaceContent& content) {
    // The empty check also protects the modulo that picks the karts below, which would otherwise
    // divide by zero.
    if (!backdrop || content.karts.empty()) return;
    // The menu camera stands at z = -7, 2.4 m up; the stand's karts turn within 3.5 m of z = 0.
    constexpr float kRoadZ = 9.0f, kRise = 2.2f, kStartX = -22.0f, kEndX = 21.0f;
    GameObject* loop = scene.CreateObject("MenuKartLoop", backdrop);
    // Block stands on its base, so the ground's top lies at -0.05 + 0.02 = -0.03, just under the
    // bank's foot at 0.
    Mesh(scene, loop, "Ground", MeshKit::Block({300.0f, 0.02f, 200.0f}, glm::vec4(0.28f, 0.42f, 0.24f, 1.0f)))
        ->gameObject()
        .transform.localPosition = {0.0f, -0.05f, 60.0f};
    // A grass bank rising from just behind the stand to the road's front edge.
    tw::MeshData bank;
    constexpr float kFootZ = 3.6f, kTopZ = kRoadZ - 3.5f, kHalfLength = 70.0f;
    // The bank climbs 1.9 from z = 3.6 to z = 5.5, also 1.9, so it slopes at 45 degrees and (0, 1,
    // -1) points straight out of it. Its top meets the lower front edge of the road, which is 7
    // deep around z = 9.
    MeshKit::Quad(bank, {-kHalfLength, 0.0f, kFootZ}, {kHalfLength, 0.0f, kFootZ},
                  {kHalfLength, kRise - 0.3f, kTopZ}, {-kHalfLength, kRise - 0.3f, kTopZ},
                  {0.0f, 1.0f, -1.0f}, glm::vec4(0.33f, 0.5f, 0.27f, 1.0f));
    Mesh(scene, loop, "Bank", std::move(bank));
    // With its base at kRise - 0.3 and a thickness of 0.3, the road's surface is at kRise, the
    // height used for the route and the start positions. Change these together.
    Mesh(scene, loop, "Road", MeshKit::Block({140.0f, 0.3f, 7.0f}, glm::vec4(0.3f, 0.3f, 0.33f, 1.0f)))
        ->gameObject()
        .transform.localPosition = {0.0f, kRise - 0.3f, kRoadZ};

    auto* route = scene.CreateObject("LoopRoute", loop)->AddComponent<tw::WaypointRoute>();
    // The points run from x = -28 to 44 in steps of 8. They go on past the stop at 21, so a kart
    // still has a point ahead when it reaches the volume.
    for (float x = kStartX - 6.0f; x <= kEndX + 30.0f; x += 8.0f) route->points.push_back({x, kRise, kRoadZ});
    route->loop = false;

    auto* stop = scene.CreateObject("MainmenuAIStop", loop)->AddComponent<MainmenuAIStop>();
    stop->transform().localPosition = {kEndX, kRise, kRoadZ};
    auto* volume = stop->gameObject().AddComponent<tw::BoxCollider>();
    // As a trigger the volume reports karts without blocking them. Its depth of 12 covers z = 3 to
    // 15, wider than the road's 5.5 to 12.5, so no lane passes beside it.
    volume->isTrigger = true;
    volume->size = {2.0f, 2.0f, 12.0f};
    const glm::vec3 starts[3] = {{kStartX, kRise, kRoadZ - 1.5f},
                                 {kStartX - 2.0f, kRise, kRoadZ + 1.5f},
                                 {kStartX - 4.0f, kRise, kRoadZ}};
    // Pointers to the three fields let the loop fill them; their order must match `starts`, which
    // also sets the lanes.
    tw::Handle<GameObject>* fields[3] = {&stop->car1StartPos, &stop->car2StartPos, &stop->car3StartPos};
    for (int i = 0; i < 3; ++i) {
        GameObject* p = scene.CreateObject("Car" + std::to_string(i + 1) + "StartPos", loop);
        p->transform.localPosition = starts[i];
        *fields[i] = p->handle();
    }
    for (int i = 0; i < 3; ++i) {
        // Not the stand's karts: those are the first three.
        const KartProperties& props = content.karts[static_cast<size_t>(i + 3) % content.karts.size()];
        GameObject* kart = scene.CreateObject("LoopKart" + std::to_string(i + 1), loop);
        kart->tag = "Cars";
        // Spread along the road, the first already in view.
        kart->transform.localPosition = starts[i] + glm::vec3(30.0f - i * 12.0f, 0.0f, 0.0f);
        kart->transform.localRotation = tw::Transform::YawRotation(90.0f);
        auto* car = kart->AddComponent<tw::CarController>();
        // A cruise, not a race: each kart stays a few seconds on the screen.
        car->topSpeedKmh = props.topSpeedKmh * 0.4f;
        car->acceleration = props.acceleration;
        car->canControl = true;
        // The mass is read from the controller, so that has to be added first.
        kart->AddComponent<tw::Rigidbody>()->mass = car->kartMass;
        auto* box = kart->AddComponent<tw::BoxCollider>();
        // A centre at half the height puts the bottom of the box at the kart's origin, level with
        // the road.
        box->center = {0.0f, 0.4f, 0.0f};
        box->size = {1.3f, 0.8f, 2.0f};
        auto* driver = kart->AddComponent<tw::AIDriver>();
        driver->skill = 0.6f + 0.15f * i;
        driver->SetRoute(route);
        Visuals::DressKart(scene, *kart, glm::vec3(props.color[0], props.color[1], props.color[2]), false);
    }
}

}  // namespace

void PresentationHooks::Garage(tw::Scene& scene, const GarageScreen& garage) {
    if (garage.set) {
        GameObject* point = garage.set->FindChild("VehicleGarragePosition");
        GameObject* table = scene.CreateObject("KartTurntable", garage.set);
        if (point) table->transform.localPosition = point->transform.localPosition;
        table->AddComponent<rotate_object>();
        // The karts are gathered before any is moved, because SetParent can change the list of
        // children being walked.
        std::vector<GameObject*> karts;
        for (GameObject* child : garage.set->children())
            if (child->name.rfind("GarageKart", 0) == 0) karts.push_back(child);
        for (GameObject* kart : karts) kart->SetParent(table, true);
    }
    if (garage.panel)
        for (const char* name : {"PrevButton", "NextButton"})
            if (GameObject* button = garage.panel->FindChild(name))
                if (GameObject* arrow = button->FindChild("Arrow")) {
                    auto* mask = button->AddComponent<AlphaButtonClickMask>();
                    // An arrow without an Image leaves the mask with an empty handle.
                    mask->_image = arrow->GetComponent<tw::Image>()
                                       ? arrow->GetComponent<tw::Image>()->HandleAs<tw::Image>()
                                       : tw::Handle<tw::Image>();
                }
}

void PresentationHooks::Menu(tw::Scene& scene, const MenuSceneParts& parts, const RaceContent& content) {
    Guards(scene);
    KartLoop(scene, scene.Find("LiveMainmenuScene"), content);
    if (GameObject* screen = parts.mainmenuScreen) {
        GameObject* o = scene.CreateObject("CountryBadge", screen);
        auto* badge = o->AddComponent<tw::Image>();
        badge->anchorMin = badge->anchorMax = badge->pivot = glm::vec2(0.5f, 0.0f);
        badge->anchoredPosition = {-360.0f, 110.0f};
        badge->sizeDelta = {96.0f, 64.0f};
        badge->preserveAspect = true;
        const auto local = LocalisationContent::Shared();
        auto* l = o->AddComponent<LocalizeImage>();
        l->currentCountry = local->selected;
        l->localizeReference = local->Images("StartBadge");
    }
    // Shown on the way into every race, never in the garage.
    for (GameObject* o : scene.RootObjects())
        if (GameObject* loading = o->FindChild("LoadingScreen")) loading->AddComponent<Setcount>();
}

void PresentationHooks::LevelItem(tw::Scene& scene, GameObject& item) {
    GameObject* highlight = item.FindChild("Highlight");
    auto* card = item.GetComponent<tw::Image>();
    // Both are needed: the highlight is the ring's parent, and the card gives the ring its size.
    if (!highlight || !card) return;
    // Round the card, over the highlight's edge: shown while the highlight is, then out.
    auto* ring = scene.CreateObject("Glow", highlight)->AddComponent<tw::Image>();
    ring->anchorMin = ring->anchorMax = ring->pivot = glm::vec2(0.5f);
    // The 140 is for both sides together, so the ring reaches 70 units beyond each edge of the
    // card.
    ring->sizeDelta = card->sizeDelta + glm::vec2(140.0f);
    ring->sprite = "NextGlow";
    ring->color = glm::vec4(1.0f, 0.95f, 0.55f, 0.9f);
    // The ring starts hidden, and the behaviour on the highlight receives its handle and a time of
    // one second.
    ring->gameObject().SetActive(false);
    auto* glow = highlight->AddComponent<ObjectActivation>();
    glow->_object = ring->gameObject().handle();
    glow->_time = 1.0f;
}

void PresentationHooks::Race(tw::Scene& scene, GameObject* /*winPanel*/) {
    Guards(scene);
}
