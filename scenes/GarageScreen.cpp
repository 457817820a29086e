/*
 * Builds the kart garage in two halves tied together by one GarageController: a 3D set with its
 * own camera and a model per kart, and the buttons and labels on a panel. The controller is
 * created first, because the karts in the set report back to it, and the handles of the finished
 * pieces are then stored in its fields. Control later returns by name: buttons and arriving karts
 * carry the controller methods to call as strings.
 */
#include "scenes/GarageScreen.h"
#include "scenes/PresentationHooks.h"

#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "engine/gfx/MeshBuilder.h"
#include "engine/render/Camera.h"
#include "frontend/GarageController.h"
#include "frontend/GarageKartShow.h"
#include "frontend/KeepViewWidth.h"
#include "scenes/MeshKit.h"
#include "scenes/UiFactory.h"
#include "scenes/Visuals.h"

namespace {

using tw::GameObject;
using UF = UiFactory;

// Hangs a new object with a renderer under the parent and moves the mesh into shared, read-only
// storage. The renderer is returned so that the caller can still place its object, as the back
// wall needs.
tw::MeshRenderer* Mesh(tw::Scene& scene, GameObject* parent, const std::string& name, tw::MeshData mesh) {
    auto* r = scene.CreateObject(name, parent)->AddComponent<tw::MeshRenderer>();
    r->mesh = std::make_shared<const tw::MeshData>(std::move(mesh));
    return r;
}

GameObject* BuildSet(tw::Scene& scene, GarageController& garage, const std::vector<KartProperties>& karts) {
    GameObject* set = scene.CreateObject("GarageSelectionScene");
    const glm::vec4 floor(0.28f, 0.30f, 0.34f, 1.0f), turntable(0.55f, 0.57f, 0.62f, 1.0f);
    Mesh(scene, set, "Floor",
         tw::MeshBuilder::Grid({40.0f, 40.0f}, {20, 20}, floor, MeshKit::Shade(floor, 0.85f)));
    Mesh(scene, set, "Turntable", MeshKit::Disc({2.6f, 2.6f}, 48, 0.02f, turntable));
    tw::MeshData wall = MeshKit::Block({40.0f, 9.0f, 0.4f}, glm::vec4(0.20f, 0.22f, 0.27f, 1.0f));
    // The stripe is 0.1 deeper than the wall and shifted 0.1 towards the camera, so its front
    // stands proud of the wall instead of sharing its plane, where the two would flicker.
    MeshKit::Put(wall, MeshKit::Block({40.0f, 0.5f, 0.5f}, glm::vec4(0.95f, 0.62f, 0.12f, 1.0f)),
                 MeshKit::Pose({0.0f, 3.2f, -0.1f}));
    Mesh(scene, set, "BackWall", std::move(wall))->gameObject().transform.localPosition = {0.0f, 0.0f, 7.0f};

    GameObject* point = scene.CreateObject("VehicleGarragePosition", set);
    garage.vehicleGarragePosition = point->handle();

    GameObject* eye = scene.CreateObject("GarageCamera", set);
    auto* camera = eye->AddComponent<tw::Camera>();
    camera->fieldOfView = 42.0f;
    camera->clearColor = glm::vec4(0.12f, 0.13f, 0.16f, 1.0f);
    camera->cullingMask = ~(1u << Visuals::kMapLayer);  // the karts' minimap markers stay out of view
    eye->transform.localPosition = {0.0f, 2.1f, -6.8f};
    // Tips the camera down 13 degrees. From 2.1 up and 6.8 back, the view line drops about 1.57 on
    // its way to the turntable and passes roughly 0.53 above its middle.
    eye->transform.localRotation = glm::angleAxis(glm::radians(13.0f), glm::vec3(1.0f, 0.0f, 0.0f));
    auto* view = eye->AddComponent<KeepViewWidth>();
    view->camera = camera->HandleAs<tw::Camera>();
    // Hands over the same angle the camera starts with, so the field of view is written in one
    // place only.
    view->fieldOfView = camera->fieldOfView;

    // Karts are added in the order of the properties list, so entry i of allVehicles is the model
    // for entry i of allKartsProperties. With an empty list the set is built without karts.
    for (size_t i = 0; i < karts.size(); ++i) {
        GameObject* kart = scene.CreateObject("GarageKart" + std::to_string(i + 1), set);
        const auto& c = karts[i].color;
        Visuals::DressKart(scene, *kart, glm::vec3(c[0], c[1], c[2]), false);
        auto* show = kart->AddComponent<GarageKartShow>();
        show->onArrived.target = garage.handle();
        // The handler is found by its name, which the compiler cannot check: renaming the
        // controller's method means changing this string as well. The same holds for the button
        // methods in Build.
        show->onArrived.method = "OnKartTweenComplete";
        // Each kart starts switched off; otherwise all of them would stand in the same spot at
        // once.
        kart->SetActive(false);
        garage.allVehicles.push_back(kart->handle());
    }
    return set;
}

}  // namespace

GarageScreen GarageScreenBuilder::Build(tw::Scene& scene, GameObject& panel, GameObject& controllerHost,
                                        const std::vector<KartProperties>& karts) {
    GarageScreen out;
    auto* garage = controllerHost.AddComponent<GarageController>();
    garage->allKartsProperties = karts;
    out.garage = garage;
    out.set = BuildSet(scene, *garage, karts);
    garage->garageSet = out.set->handle();
    out.panel = &panel;

    // Anchors run from 0 at the top to 1 at the bottom, and offsets grow downwards: -150 from the
    // bottom lifts the name plate, while +150 from the top lowers the lock sign.
    const glm::vec2 bottom{0.5f, 1.0f}, centre{0.5f, 0.5f};
    const glm::vec4 dark(0.05f, 0.06f, 0.09f, 0.78f), gold(1.0f, 0.85f, 0.25f, 1.0f);

    tw::Button* prev = UF::ButtonTo(scene, &panel, "PrevButton", "", {0.0f, 0.5f}, {40, 0}, {110, 110},
                                    garage, "PreviousKartButton");
    UF::Picture(scene, &prev->gameObject(), "Arrow", "ArrowLeft", centre, {0, 0}, {70, 70});
    tw::Button* next = UF::ButtonTo(scene, &panel, "NextButton", "", {1.0f, 0.5f}, {-40, 0}, {110, 110},
                                    garage, "NextKartButton");
    UF::Picture(scene, &next->gameObject(), "Arrow", "ArrowRight", centre, {0, 0}, {70, 70});
    garage->prevButton = UF::Handle(prev);
    garage->nextButton = UF::Handle(next);

    // The kart's name over its price (or over the select button once it is owned).
    tw::Image* plate = UF::Picture(scene, &panel, "KartPlate", "", bottom, {0, -150}, {520, 64}, dark);
    plate->cornerRadius = 14.0f;
    garage->kartNameText = UF::Handle(UF::Label(scene, &plate->gameObject(), "KartName", "", centre, {0, 0},
                                                {500, 60}, 40, glm::vec4(1.0f)));
    garage->kartNameText->bold = true;

    tw::Image* lock = UF::Picture(scene, &panel, "LockButtonKartSelection", "", {0.5f, 0.0f}, {0, 150},
                                  {220, 56}, glm::vec4(0.75f, 0.12f, 0.10f, 0.92f));
    lock->cornerRadius = 12.0f;
    UF::Label(scene, &lock->gameObject(), "Caption", "LOCKED", centre, {0, 0}, {220, 56}, 30)->bold = true;
    garage->lockButtonKartSelection = lock->gameObject().handle();

    // Select spans -150 to 150 about the middle, overlapping both buy (-320 to -20) and video (20
    // to 320). It therefore has to be shown in place of that pair, not beside it.
    tw::Button* select = UF::ButtonTo(scene, &panel, "SelectButton", "SELECT", bottom, {0, -50}, {300, 80},
                                      garage, "SelectKartButton");
    select->color = glm::vec4(0.20f, 0.70f, 0.30f, 1.0f);
    garage->selectButton = select->gameObject().handle();

    tw::Button* buy =
        UF::ButtonTo(scene, &panel, "BuyButton", "", bottom, {-170, -50}, {300, 80}, garage, "BuyButton");
    UF::Picture(scene, &buy->gameObject(), "Coin", "Coin", {0.0f, 0.5f}, {48, 0}, {44, 44});
    // Shifted 40 to the right, the 170 wide price box covers -45 to 125 of a button reaching from
    // -150 to 150, which leaves the left end free for the coin.
    garage->buyButtonPriceText =
        UF::Handle(UF::Label(scene, &buy->gameObject(), "Price", "", centre, {40, 0}, {170, 70}, 38));
    garage->buyButtonPriceText->bold = true;
    garage->buyButton = buy->gameObject().handle();

    tw::Button* video = UF::ButtonTo(scene, &panel, "UnlockKartVideoADButton", "WATCH VIDEO", bottom,
                                     {170, -50}, {300, 80}, garage, "UnlockKartReWardedVideoButton");
    video->color = glm::vec4(0.25f, 0.45f, 0.90f, 1.0f);
    garage->unlockKartVideoADButton = video->gameObject().handle();

    tw::Image* notice = UF::Picture(scene, &panel, "Nocoinss", "", centre, {0, -40}, {560, 120},
                                    glm::vec4(0.08f, 0.08f, 0.10f, 0.92f));
    notice->cornerRadius = 18.0f;
    UF::Label(scene, &notice->gameObject(), "Caption", "Not enough coins!", centre, {0, 0}, {540, 100}, 44,
              gold)
        ->bold = true;
    // The notice is built hidden; the controller holds its handle.
    notice->gameObject().SetActive(false);
    garage->nocoinss = notice->gameObject().handle();
    // Runs last, so the hook is given the screen with its set, panel and controller handles filled
    // in.
    PresentationHooks::Garage(scene, out);
    return out;
}
