/*
 * Builds the whole race scene in code: the race controller, the canvas and its panels, the karts,
 * the cameras and the parts the match types use, tied together mainly by handles stored in the
 * GameManager. The builders must run in their present order, because later ones read what earlier
 * ones stored: the match parts and the rescue need the panels, the karts and the race camera. Most
 * panels and all karts start switched off. Two pieces of logic stay in use during the race through
 * callbacks: where a rescued kart is put, and whether a kart is still near the road.
 */
#include "scenes/GamePlayScene.h"

#include <algorithm>

#include "ads/RectShow.h"
#include "ads/ShowAds.h"
#include "engine/Animation.h"
#include "engine/AudioSource.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "frontend/MainmenuHandler.h"
#include "frontend/UprightLayout.h"
#include "modes/PickUpHelper.h"
#include "race/ActivateTextWinPannel.h"
#include "race/AnimationStopGas.h"
#include "race/FocusPause.h"
#include "race/FollowCharacter.h"
#include "race/GUIManager.h"
#include "race/GameManager.h"
#include "race/GameStartAnimation.h"
#include "race/LevelManager.h"
#include "race/PlayerData.h"
#include "race/RaceOptions.h"
#include "race/RankPropertiesWinPannel.h"
#include "race/SetCarSpeedText.h"
#include "scenes/KartMeshes.h"
#include "scenes/LocalisedArt.h"
#include "scenes/PresentationHooks.h"
#include "scenes/RaceContent.h"
#include "scenes/RaceHudLayout.h"
#include "scenes/TrackTemplate.h"
#include "scenes/UiFactory.h"
#include "scenes/Visuals.h"
#include "tracking/BlastEffect.h"
#include "tracking/CarPositionManager.h"
#include "tracking/CarStats.h"
#include "tracking/CheckPointTriggered.h"
#include "tracking/CollisionDetection.h"
#include "tracking/HealthBarFollow.h"
#include "tracking/PlayerCollisionDetection.h"
#include "tracking/RankItemGameplay.h"
#include "tracking/WrongDirectionChecker.h"
#include "vehicle/AIDriver.h"
#include "vehicle/CarController.h"
#include "vehicle/Dashboard.h"
#include "vehicle/KartEngineSound.h"
#include "vehicle/KartRescue.h"
#include "vehicle/PlayerCarInput.h"
#include "vehicle/RaceCamera.h"
#include "vehicle/TouchControlButton.h"
#include "vehicle/WaypointRoute.h"

namespace {
using tw::GameObject;
using tw::Scene;
using UF = UiFactory;

// Equals kPlayerKartCount in race/LevelData.h, the size of the garage. The two must change
// together, because the stored "KartSelected" picks from both lists.
constexpr int kPlayerKarts = 8;
const glm::vec4 kWhite{1.0f};
const glm::vec4 kShade{0.0f, 0.0f, 0.0f, 0.6f};
const glm::vec4 kDark{0.05f, 0.06f, 0.1f, 0.92f};
const glm::vec4 kAccent{1.0f, 0.78f, 0.15f, 1.0f};
// Anchors are fractions of the parent with y running down, so {0, 1} is the bottom-left corner.
// Offsets are in canvas units from there: a widget on the right or bottom edge needs a negative
// offset to move into the screen.
const glm::vec2 kTopLeft{0, 0}, kTopRight{1, 0}, kBottomLeft{0, 1}, kBottomRight{1, 1}, kTop{0.5f, 0},
    kBottom{0.5f, 1}, kCentre{0.5f, 0.5f};

constexpr float kMargin = 16.0f;  // canvas units kept clear along every screen edge

// Turns a component pointer into the typed handle that the other components store. Null gives an
// empty handle, so a part that was not found can be passed straight through.
template <class T>
tw::Handle<T> H(T* component) {
    return component ? component->template HandleAs<T>() : tw::Handle<T>();
}

// A small gold caption sitting on top of the widget it names, as its child.
tw::Text* Caption(Scene& scene, tw::Widget* owner, const std::string& name, const std::string& text) {
    // The caption takes its width from the owner's sizeDelta, so the owner must already have its
    // size.
    tw::Text* caption = UF::Label(scene, &owner->gameObject(), name, text, kTop, {0, 0},
                                  {owner->sizeDelta.x, 24}, 20, kAccent);
    // The caption's bottom centre is pinned to the owner's top centre, which puts it wholly above
    // the owner. It takes up the 24 units over the owner, so whatever is placed there must leave
    // that strip free.
    caption->anchorMin = caption->anchorMax = glm::vec2(0.5f, 0.0f);
    caption->pivot = glm::vec2(0.5f, 1.0f);
    // A text owner passes its own alignment on, so caption and value line up; an owner without
    // text, such as a picture, gets a centred caption.
    caption->alignment =
        owner->GetComponent<tw::Text>() ? owner->GetComponent<tw::Text>()->alignment : tw::TextAlign::Center;
    return caption;
}

// The karts are held still and switched off until the race controller places them.
GameObject* BuildKart(Scene& scene, const std::string& name, const KartProperties& props, bool player) {
    // Builds what player and computer karts share, then the parts that differ. The caller stores
    // the kart's handle in the GameManager and adds the driver. `player` decides the tag, whether
    // the body starts kinematic, and whether labels hang over the kart.
    GameObject* kart = scene.CreateObject(name);
    kart->tag = player ? "Player" : "Cars";
    // Switched off before the first component is added, so the kart is never active while half
    // built.
    kart->SetActive(false);
    scene.CreateObject("Body", kart);

    auto* car = kart->AddComponent<tw::CarController>();
    car->topSpeedKmh = props.topSpeedKmh;
    car->acceleration = props.acceleration;
    car->grip = props.grip;
    car->steering = props.steering;
    car->fuelTankCapacity = props.fuelCapacity;
    // The tank starts at its capacity: a race begins with full fuel.
    car->fuelTank = props.fuelCapacity;
    car->fuelConsumptionRate = props.fuelConsumption;
    // The live controller is looked up at every call rather than captured, so no pointer to it can
    // outlive it. The gate is open in GamePlay only: it is shut under the start lights, in a
    // pause, after a win or a loss, and when there is no live controller.
    car->consumptionGate = [] {
        GameManager* gm = GameManager::Live();
        return gm && gm->gameState == GameState::GamePlay;
    };
    auto* body = kart->AddComponent<tw::Rigidbody>();
    // The mass comes from the controller, so that the driving model and the physics body agree on
    // it.
    body->mass = car->kartMass;
    // Player karts start kinematic, computer karts do not; all of them are inactive at this point
    // anyway.
    body->SetKinematic(player);
    auto* box = kart->AddComponent<tw::BoxCollider>();
    // Centre 0.4 with height 0.8 makes the box span 0 to 0.8 m above the kart's origin, so its
    // underside is level with the origin.
    box->center = glm::vec3(0.0f, 0.4f, 0.0f);
    box->size = glm::vec3(1.3f, 0.8f, 2.0f);

    auto* counter = kart->AddComponent<CheckPointTriggered>();
    // The counter keeps a handle to its own kart, and other parts reach the kart's progress
    // through it: RescuePose reads triggeredCheckPoint, the race report reads it for the
    // "checkpoint" entry.
    counter->thisKart = kart->handle();
    auto* stats = kart->AddComponent<CarStats>();
    stats->kartModel = props.kartName;
    if (player) {
        // RaceReport::Build finds the player among the entrants by comparing with this constant,
        // so no computer kart may be given the same name.
        stats->carName = CarStats::kPlayerName;
    } else {
        // The labels and the flag belong to computer karts only. The player's flag is a HUD
        // picture and the player's name is one text that BuildGamePlayScene hangs over the chosen
        // kart at the same height of 1.6 m.
        auto* label = scene.CreateObject("NameLabel", kart)->AddComponent<tw::TextMesh>();
        label->gameObject().transform.localPosition = glm::vec3(0.0f, 1.6f, 0.0f);
        label->characterSize = 0.3f;
        stats->nameText = H(label);
        auto* place = scene.CreateObject("PositionLabel", kart)->AddComponent<tw::TextMesh>();
        place->gameObject().transform.localPosition = glm::vec3(0.0f, 2.1f, 0.0f);
        place->characterSize = 0.4f;
        place->color = kAccent;
        stats->CarPosition = H(place);
        stats->FlagPlayer = H(scene.CreateObject("Flag", kart)->AddComponent<tw::Image>());
    }
    kart->AddComponent<tw::KartEngineSound>();
    // Dressed last, when the body, the labels and the components above are all in place.
    Visuals::DressKart(scene, *kart, glm::vec3(props.color[0], props.color[1], props.color[2]), player);
    return kart;
}

// Carries raw pointers from one builder to the next while the scene is being built. BuildRaceUi
// fills in the flag and the name, and BuildGamePlayScene uses them for the karts. It is a local
// there, so whatever must last longer is stored as a handle.
struct Hud {
    GameObject* canvas = nullptr;
    tw::Image* playerFlag = nullptr;
    tw::TextMesh* playerName = nullptr;
};

// The level, its match type and goal, and the laps, under the start lights until the race screen
// comes up.
void BuildStartInfo(Scene& scene, GameObject* canvas, RaceHudLayout& layout) {
    // The three lines are stacked without touching: 10 to 54, 58 to 98 and 102 to 140, inside a
    // panel 150 high. The texts start empty and are reached through the handles in `layout`, which
    // BuildRaceUi must have added to the canvas before.
    tw::Image* panel = UF::Picture(scene, canvas, "StartInfo", "", {0.5f, 0.62f}, {0, 0}, {640, 150}, kShade);
    GameObject* info = &panel->gameObject();
    info->SetActive(false);
    layout.startInfo = info->handle();
    layout.startTitle = H(UF::Label(scene, info, "LevelName", "", kTop, {0, 10}, {620, 44}, 34, kAccent));
    layout.startGoal = H(UF::Label(scene, info, "Goal", "", kTop, {0, 58}, {620, 40}, 28));
    layout.startLaps = H(UF::Label(scene, info, "Laps", "", kTop, {0, 102}, {620, 38}, 28));
}

void BuildStartLights(Scene& scene, GameObject* canvas, GameManager& gm) {
    // The holder and the frame inside it both start switched off, and the controller gets a handle
    // to each (startAnimCanvas and lightParentObj). The lights are visible only when both are on.
    GameObject* holder = &UF::FullPanel(scene, canvas, "StartAnimCanvas", glm::vec4(0.0f))->gameObject();
    holder->SetActive(false);
    gm.startAnimCanvas = holder->handle();
    tw::Image* frame =
        UF::Picture(scene, holder, "StartLights", "LightFrame", {0.5f, 0.22f}, {0, 0}, {360, 124}, kShade);
    GameObject* lights = &frame->gameObject();
    lights->SetActive(false);
    auto* start = lights->AddComponent<GameStartAnimation>();
    start->greenLight = "LightGreen";
    auto* hide = lights->AddComponent<tw::Animation>();
    hide->clips["LightsHide"] = 1.63f;
    // GameStartAnimation::ShowGreenLight lights exactly three lights, so this count must stay at
    // three or more. Lights and glows are pushed in the same pass, so that index i in both lists
    // means the same lamp.
    for (int i = 0; i < 3; ++i) {
        // The offsets come to -112, 0 and 112. Lamps 96 wide then have gaps of 16, and the outer
        // edges at 160 from the centre stay inside the frame's half width of 180.
        tw::Image* light = UF::Picture(scene, lights, "Light" + std::to_string(i + 1), "LightRed", kCentre,
                                       {(i - 1) * 112.0f, 0.0f}, {96, 96});
        tw::Image* glow = UF::Picture(scene, &light->gameObject(), "Glow", "LightGlow", kCentre, {0, 0},
                                      {104, 104}, glm::vec4(0.3f, 1.0f, 0.4f, 0.6f));
        // The glow is a child of its lamp and stays hidden while the lamp is red.
        glow->gameObject().SetActive(false);
        start->lightImages.push_back(H(light));
        start->greenGlowObj.push_back(glow->gameObject().handle());
    }
    gm.lightParentObj = lights->handle();
    // Runs after the lamps have been made, so the dressing finds a complete frame.
    LocalisedArt::DressStartScreen(scene, frame->gameObject());
}

void BuildRaceUi(Scene& scene, Hud& hud, GameManager& gm, int rows) {
    // Builds the screen shown while driving, with `rows` lines in the position list. It has to be
    // the first of the canvas builders: it adds the RaceHudLayout that BuildStartInfo fills, and
    // stores the uiGameplay, lapsCountText and positionText handles that AddMatchParts and
    // AddRescue use.
    GameObject* ui = &UF::FullPanel(scene, hud.canvas, "GameplayUI", glm::vec4(0.0f))->gameObject();
    ui->SetActive(false);
    gm.uiGameplay = ui->handle();

    // Everything keeps kMargin off the screen's edges; the canvas scales by the shorter side, so the
    // margins, buttons and letters keep their size against the player's thumbs at any shape.
    // Top left: pause and camera, the lap count under them with the player's flag beside it.
    UF::ButtonTo(scene, ui, "PauseButton", "II", kTopLeft, {kMargin, kMargin}, {64, 64}, &gm, "PauseButton");
    // 74 is the pause button's width of 64 plus a gap of 10.
    UF::ButtonTo(scene, ui, "CameraButton", "CAM", kTopLeft, {kMargin + 74, kMargin}, {64, 64}, &gm,
                 "CameraButton", false);
    // The label starts at 116 so that its 24-unit caption, from 92 to 116, clears the buttons,
    // which end at 80.
    gm.lapsCountText = H(UF::Label(scene, ui, "LapsCount", "1/1", kTopLeft, {kMargin, 116}, {104, 50}, 40));
    // Captions are children of what they name, so they hide with it (the battle hides both).
    Caption(scene, gm.lapsCountText.get(), "LapsCaption", "LAP");
    // Height 36 from 123 puts the flag's middle at 141, level with the lap count (116 to 166). The
    // avatar made further down, 40 high from 121, shares that middle, and its x of kMargin + 174
    // leaves 8 units after the flag.
    hud.playerFlag = UF::Picture(scene, ui, "PlayerFlag", "Flag", kTopLeft, {kMargin + 112, 123}, {54, 36});
    // Top right: the player's place, the live position list under it, both below the ad banner
    // that sits in the corner.
    gm.positionText = H(UF::Label(scene, ui, "Position", "1/1", kTopRight, {-kMargin, 102}, {150, 50}, 40));
    Caption(scene, gm.positionText.get(), "PositionCaption", "POS");
    // The list's height follows the number of karts at 40 units a row. With six rows it ends at
    // 404, just above the rescue button that AddRescue places at 416, so more or taller rows would
    // run into that button.
    GameObject* list = &UF::Picture(scene, ui, "RankList", "", kTopRight, {-kMargin, 164},
                                    {250, rows * 40.0f}, glm::vec4(0.0f))
                            ->gameObject();
    // In the battle the list's first column is each kart's health, which the place's own caption
    // (hidden there with the place) does not explain: the list says so itself.
    if (GameManager::ModeNumber() == 2) {
        tw::Text* heading = Caption(scene, list->GetComponent<tw::Widget>(), "HealthCaption", "HEALTH");
        heading->alignment = tw::TextAlign::Left;
    }
    // Rows are pushed from top to bottom, so index i of rankItemGameplay is line i + 1 on the
    // screen.
    for (int i = 0; i < rows; ++i) {
        tw::Image* back = UF::Picture(scene, list, "RankRow" + std::to_string(i + 1), "RowBack", kTopLeft,
                                      {0, i * 40.0f}, {250, 36}, kShade);
        GameObject* row = &back->gameObject();
        // Inside the 250-unit row the parts sit side by side: place 4 to 40, flag 44 to 84, name
        // 92 to 204, health 206 to 246. Widening one means moving the others.
        auto* item = row->AddComponent<RankItemGameplay>();
        // The battle writes three-figure health here, in smaller letters so it stays clear of the flag.
        item->posNumber = H(UF::Label(scene, row, "Position", std::to_string(i + 1), {0, 0.5f}, {4, 0},
                                      {36, 34}, GameManager::ModeNumber() == 2 ? 17.0f : 24.0f));
        item->Flag = H(UF::Picture(scene, row, "Flag", "Flag", {0, 0.5f}, {44, 0}, {40, 26}));
        item->driverName = H(UF::Label(scene, row, "Name", "", {0, 0.5f}, {92, 0}, {112, 34}, 22, kWhite,
                                       tw::TextAlign::Left));
        tw::Text* health = UF::Label(scene, row, "Health", "", {1, 0.5f}, {-4, 0}, {40, 34}, 18);
        // The health text is hidden at first but is still handed to the item, which can show it
        // when it is needed.
        health->gameObject().SetActive(false);
        item->kartHealth = H(health);
        // The mark covers the whole row, half transparent, so the name stays readable under it.
        tw::Image* out = UF::Picture(scene, row, "Eliminated", "EliminatedMark", kCentre, {0, 0}, {250, 36},
                                     glm::vec4(0.9f, 0.1f, 0.1f, 0.5f));
        out->gameObject().SetActive(false);
        item->eliminatorImg = out->gameObject().handle();
        gm.rankItemGameplay.push_back(H(item));
    }

    struct Control {
        const char* name;
        tw::TouchControlButton::Control control;
        glm::vec2 anchor, position, size;
    };
    // Steering is at the bottom left and the pedals at the bottom right. The offset of 162 is a
    // button's width of 150 plus a gap of 12; brake and gas mirror that from the right edge. Gas
    // is taller than the rest, 200 against 150.
    const Control controls[] = {
        {"LeftButton", tw::TouchControlButton::Control::Left, kBottomLeft, {kMargin, -kMargin}, {150, 150}},
        {"RightButton",
         tw::TouchControlButton::Control::Right,
         kBottomLeft,
         {kMargin + 162, -kMargin},
         {150, 150}},
        {"BrakeButton",
         tw::TouchControlButton::Control::Brake,
         kBottomRight,
         {-kMargin - 162, -kMargin},
         {150, 150}},
        {"GasButton", tw::TouchControlButton::Control::Gas, kBottomRight, {-kMargin, -kMargin}, {150, 200}},
    };
    for (const Control& c : controls) {
        GameObject* o = scene.CreateObject(c.name, ui);
        auto* button = o->AddComponent<tw::TouchControlButton>();
        button->control = c.control;
        button->SetAnchor(c.anchor);
        button->anchoredPosition = c.position;
        button->sizeDelta = c.size;
        button->color = glm::vec4(1.0f, 1.0f, 1.0f, 0.35f);
        // The gas button alone carries a hint animation, set playing as soon as it is built.
        // AnimationStopGas goes on the same object, beside the animation.
        if (c.control == tw::TouchControlButton::Control::Gas) {
            auto* hint = o->AddComponent<tw::Animation>();
            hint->clips["GasHint"] = 3600.0f;
            hint->defaultClip = "GasHint";
            hint->Play();
            o->AddComponent<AnimationStopGas>();
        }
    }

    // The readout object carries the component and the 3D texts, while the flat speed labels are
    // children of `ui` itself. RaceHudLayout gets those two labels as plain widgets.
    GameObject* readout = scene.CreateObject("SpeedReadout", ui);
    auto* speed = readout->AddComponent<SetCarSpeedText>();
    speed->CarSpeed1 = H(UF::Label(scene, ui, "Speed", "0", kBottom, {0, -58}, {180, 70}, 56));
    tw::Text* unit = UF::Label(scene, ui, "SpeedUnit", "KM/H", kBottom, {0, -24}, {180, 30}, 20, kAccent);
    // Added to the canvas, which stays switched on, and not to `ui`, which starts switched off.
    // BuildGamePlayScene fetches it from the canvas and fills in the remaining handles.
    auto* layout = hud.canvas->AddComponent<RaceHudLayout>();
    layout->raceScreen = ui->handle();
    layout->speed = speed->CarSpeed1->HandleAs<tw::Widget>();
    layout->speedUnit = unit->HandleAs<tw::Widget>();
    auto* speed3d = scene.CreateObject("Speed3D", readout)->AddComponent<tw::TextMesh>();
    speed3d->text = "0";
    speed->carSpeed = H(speed3d);
    auto* name3d = scene.CreateObject("Username3D", readout)->AddComponent<tw::TextMesh>();
    name3d->text = "Player";
    speed->Username = H(name3d);
    // Passed back so that the caller can move this text onto the player's kart. The handle just
    // stored in `speed` keeps pointing to the same component after the move.
    hud.playerName = name3d;
    speed->PlayerFlag = H(hud.playerFlag);
    speed->PlayerAvatar =
        H(UF::Picture(scene, ui, "PlayerAvatar", "Avatar_1", kTopLeft, {kMargin + 174, 121}, {40, 40}));

    // Notices in the middle, one above the other so they never cover each other, and narrow
    // enough to stay clear of the minimap and the position list on an upright phone.
    tw::Text* eliminator = UF::Label(scene, ui, "EliminatorText", "", {0.5f, 0.54f}, {0, 0}, {360, 56}, 32,
                                     glm::vec4(1.0f, 0.3f, 0.25f, 1.0f));
    eliminator->gameObject().SetActive(false);
    gm.eliminatorText = H(eliminator);
    tw::Image* wrong =
        UF::Picture(scene, ui, "WrongWay", "WrongWay", {0.5f, 0.42f}, {0, 0}, {360, 72}, kShade);
    UF::Label(scene, &wrong->gameObject(), "Caption", "WRONG WAY", kCentre, {0, 0}, {360, 72}, 42,
              glm::vec4(1.0f, 0.25f, 0.2f, 1.0f));
    // Hiding the picture hides the words too, since the caption is its child; the controller needs
    // just the one handle.
    wrong->gameObject().SetActive(false);
    gm.wrongTurn = wrong->gameObject().handle();
    tw::Text* added = UF::Label(scene, ui, "TimeAdded", "+TIME", {0.5f, 0.3f}, {0, 0}, {300, 56}, 40,
                                glm::vec4(0.3f, 1.0f, 0.4f, 1.0f));
    added->gameObject().SetActive(false);
    gm.timeAddedText = added->gameObject().handle();

    auto* minimap = scene.CreateObject("MiniMap", ui)->AddComponent<GUIManager>();
    // This name must equal the targetTexture of the map camera in BuildCameras: the camera draws
    // into it and the widget shows it.
    minimap->MiniMapTexture = "MiniMap";
    minimap->MiniMapMaterial = "MiniMapMaterial";
    // Comes after the loop that made the buttons, since it dresses what it finds under `ui`.
    Visuals::DressTouchControls(scene, *ui);
}

void BuildDashboard(Scene& scene, GameObject* canvas, GameManager& gm) {
    // The holder stays switched on, unlike the other screens, while the timer and the fuel gauge
    // in it start hidden, each with a handle of its own. A race can therefore show one, both or
    // neither.
    GameObject* holder = &UF::FullPanel(scene, canvas, "Dashboard", glm::vec4(0.0f))->gameObject();
    auto* dash = holder->AddComponent<tw::Dashboard>();
    dash->animator = H(holder->AddComponent<tw::Animator>());
    auto* warning = scene.CreateObject("TimerWarning", holder)->AddComponent<tw::AudioSource>();
    warning->clip = "Warning";
    // Timer and fuel each have their own looping source, although they use the same clip, so that
    // stopping one warning does not cut off the other.
    warning->loop = true;
    dash->warningSound = H(warning);
    tw::Image* timer = UF::Picture(scene, holder, "Timer", "TimerBack", kTop, {0, 16}, {240, 64}, kShade);
    timer->gameObject().SetActive(false);
    dash->timerObject = timer->gameObject().handle();
    dash->timerText =
        H(UF::Label(scene, &timer->gameObject(), "TimerText", "", kCentre, {0, 0}, {240, 64}, 40));
    // The gauge's lower edge is 178 above the bottom of the screen. The steering buttons under it
    // reach up to 16 + 150 = 166, which leaves a gap of 12.
    tw::Image* fuel = UF::Picture(scene, holder, "FuelIndicator", "FuelBack", kBottomLeft, {kMargin, -178},
                                  {220, 32}, kShade);
    fuel->gameObject().SetActive(false);
    dash->fuelIndicator = fuel->gameObject().handle();
    tw::Image* fill = UF::Picture(scene, &fuel->gameObject(), "FuelFill", "FuelFill", {0, 0.5f}, {4, 0},
                                  {212, 24}, glm::vec4(0.2f, 0.85f, 0.3f, 1.0f));
    // The bar is drawn as a horizontal fraction of its picture, so the fuel level is shown by the
    // fill amount and the widget keeps its size.
    fill->fillMethod = tw::Image::FillMethod::Horizontal;
    dash->fuelFill = H(fill);
    auto* fuelWarning = scene.CreateObject("FuelWarning", holder)->AddComponent<tw::AudioSource>();
    fuelWarning->clip = "Warning";
    fuelWarning->loop = true;
    dash->fuelWarningSound = H(fuelWarning);
    gm.dashboardCanvas = holder->handle();
}

// The result rows' columns, with their headings for a race and for the battle; a column with no
// heading is not shown.
struct ResultColumn {
    // Names the cell's object and also selects the row field it fills: BuildResultRow compares
    // this text. A name that matches none of the comparisons ends up in timeText, so a new column
    // needs its own branch there.
    const char* name;
    const char* raceHeading;
    const char* battleHeading;
    // x runs from the row's left edge, in a row 640 units wide; the headings use the same numbers,
    // which keeps them over their cells.
    float x, width, fontSize;
    tw::TextAlign align;
};
// Columns may overlap as long as no kind of race shows both. Time (520 to 630) and State (450 to
// 630) share space because Time has a heading only in a race and State only in the battle. BestLap
// has none in either, so it is never shown.
const ResultColumn kResultColumns[] = {
    {"Pos", "#", "#", 8, 44, 24, tw::TextAlign::Center},
    {"Name", "DRIVER", "DRIVER", 60, 220, 24, tw::TextAlign::Left},
    {"Kart", "KART", "KART", 290, 150, 22, tw::TextAlign::Left},
    {"BestLap", "", "", 450, 90, 22, tw::TextAlign::Center},
    {"Time", "TIME", "", 520, 110, 24, tw::TextAlign::Center},
    {"State", "", "RESULT", 450, 180, 22, tw::TextAlign::Center},
};

GameObject* BuildResultRow(Scene& scene, GameObject* parent) {
    // Counted before the new row exists, so the row does not count itself: with two rows in the
    // list the index is 2 and the row goes to y = 80. Six rows fill the 240-unit list that
    // BuildPanels makes. Without a parent the row goes to the top.
    const float index = parent ? static_cast<float>(parent->children().size()) : 0.0f;
    tw::Image* back =
        UF::Picture(scene, parent, "RankRow", "RowBack", kTop, {0, index * 40.0f}, {640, 36}, kShade);
    GameObject* row = &back->gameObject();
    auto* props = row->AddComponent<RankPropertiesWinPannel>();
    for (const ResultColumn& c : kResultColumns) {
        // The placeholder text stays until SetRankProperties writes the row.
        tw::Text* cell =
            UF::Label(scene, row, c.name, c.name == std::string("Time") ? "--:--" : "-", {0, 0.5f}, {c.x, 0},
                      {c.width, 36}, c.fontSize, c.name == std::string("Time") ? kAccent : kWhite, c.align);
        tw::Handle<tw::Text>* field = c.name == std::string("Pos")       ? &props->posText
                                      : c.name == std::string("Name")    ? &props->playerName
                                      : c.name == std::string("Kart")    ? &props->kartName
                                      : c.name == std::string("BestLap") ? &props->bestLap
                                      : c.name == std::string("State")   ? &props->stateText
                                                                         : &props->timeText;
        *field = H(cell);
        // A column without a heading repeats another one (the race's second time, the battle's
        // place again, the battle's untimed time) or is the other race kind's (the battle's
        // result): its cell is filled but not shown.
        const bool battle = GameManager::ModeNumber() == 2;
        // Tests the heading's first character, so an empty string hides the cell. The handle in
        // `props` is set either way, and code that writes to the field needs no check for the kind
        // of race.
        if (!*(battle ? c.battleHeading : c.raceHeading)) cell->gameObject().SetActive(false);
    }
    return row;
}

void BuildPanels(Scene& scene, GameObject* canvas, GameManager& gm) {
    // Creates the result, fail and pause panels, the offline notice and the two loading screens,
    // all switched off, with their handles in the GameManager. AddMatchParts later looks up some
    // of the buttons by name, so the names "NextButton" and "RestartButton" are part of the
    // contract.
    GameObject* win = &UF::FullPanel(scene, canvas, "WinPanel", kDark)->gameObject();
    win->SetActive(false);
    win->GetComponent<tw::Image>()->raycastTarget = true;  // nothing under a shown panel takes a tap
    gm.winPannel = win->handle();
    auto* showPosition = win->AddComponent<ActivateTextWinPannel>();
    win->AddComponent<ShowAds>();
    const bool battle = GameManager::ModeNumber() == 2;
    UF::Label(scene, win, "Title", battle ? "BATTLE OVER" : "RACE COMPLETE", kTop, {0, kMargin}, {600, 56},
              46, kAccent);
    // The place and the coins side by side under the title; the big place shown at the finish
    // gives way to this one when the panel opens.
    gm.posPannelInWin = H(UF::Label(scene, win, "Position", "", kTop, {-150, 104}, {200, 56}, 46));
    Caption(scene, gm.posPannelInWin.get(), "PositionCaption", "PLACE");
    gm.scoreLevelText = H(UF::Label(scene, win, "Coins", "0", kTop, {150, 104}, {200, 56}, 46, kAccent));
    Caption(scene, gm.scoreLevelText.get(), "CoinsCaption", "COINS");
    tw::Image* headings = UF::Picture(scene, win, "Headings", "", kTop, {0, 172}, {640, 28}, glm::vec4(0.0f));
    // Goes through the same table and the same test for an empty heading as BuildResultRow, so a
    // heading appears exactly when its column does.
    for (const ResultColumn& c : kResultColumns) {
        const char* heading = battle ? c.battleHeading : c.raceHeading;
        if (*heading)
            UF::Label(scene, &headings->gameObject(), std::string(c.name) + "Heading", heading, {0, 0.5f},
                      {c.x, 0}, {c.width, 28}, 18, kAccent, c.align);
    }
    GameObject* list =
        &UF::Picture(scene, win, "RankingList", "", kTop, {0, 204}, {640, 240}, glm::vec4(0.0f))
             ->gameObject();
    gm.winPannelRankingList = list->handle();
    // Only the recipe is stored here; a row is made when the template is instantiated. The builder
    // takes its position from the children of the parent it is given, so rows belong directly
    // under the ranking list.
    gm.winPannelRankingItem = ObjectTemplate(BuildResultRow);
    // The lower buttons reach from 24 to 88 above the bottom edge, so 104 keeps this one 16 clear
    // of them.
    gm.doubleCoinButton = UF::ButtonTo(scene, win, "DoubleCoinsButton", "2X COINS", kBottom, {0, -104},
                                       {260, 60}, &gm, "DoubleCoinReWardedVideo")
                              ->gameObject()
                              .handle();
    UF::ButtonTo(scene, win, "HomeButton", "HOME", kBottom, {-220, -kMargin - 8}, {200, 64}, &gm,
                 "HomeButton");
    UF::ButtonTo(scene, win, "RestartButton", "RESTART", kBottom, {0, -kMargin - 8}, {200, 64}, &gm,
                 "RestartButton");
    UF::ButtonTo(scene, win, "NextButton", "NEXT", kBottom, {220, -kMargin - 8}, {200, 64}, &gm,
                 "NextButton");

    // The big place shows over the race at the finish and stays on top of the panel after it.
    // Places 1 to 5 write their own text; the last of six keeps this one.
    tw::Text* bigPos =
        UF::Label(scene, canvas, "WinPositionText", "6th", {0.5f, 0.25f}, {0, 0}, {400, 110}, 88, kAccent);
    bigPos->bold = true;
    bigPos->gameObject().AddComponent<tw::Animator>();
    bigPos->gameObject().SetActive(false);
    // The text is a child of the canvas and not of the win panel, because it has to be visible
    // while that panel is still switched off.
    gm.winPannelPosText = H(bigPos);
    // Set here because the text did not exist yet when the component was added to the panel above.
    showPosition->posTextWinPanel = bigPos->gameObject().handle();

    GameObject* fail = &UF::FullPanel(scene, canvas, "FailPanel", kDark)->gameObject();
    fail->SetActive(false);
    fail->GetComponent<tw::Image>()->raycastTarget = true;  // nothing under a shown panel takes a tap
    gm.failePanel = fail->handle();
    fail->AddComponent<ShowAds>();
    UF::Label(scene, fail, "Title", "LEVEL FAILED", {0.5f, 0.35f}, {0, 0}, {700, 90}, 64,
              glm::vec4(1.0f, 0.3f, 0.25f, 1.0f));
    UF::ButtonTo(scene, fail, "HomeButton", "HOME", {0.5f, 0.65f}, {-130, 0}, {220, 70}, &gm, "HomeButton");
    UF::ButtonTo(scene, fail, "RestartButton", "RESTART", {0.5f, 0.65f}, {130, 0}, {220, 70}, &gm,
                 "RestartButton");

    GameObject* pause = &UF::FullPanel(scene, canvas, "PausePanel", kDark)->gameObject();
    pause->SetActive(false);
    pause->GetComponent<tw::Image>()->raycastTarget = true;  // nothing under a shown panel takes a tap
    gm.pausePannel = pause->handle();
    pause->AddComponent<ShowAds>();
    // The pause panel carries the medium rectangle in its bottom-right corner, so its content
    // sits left of centre.
    pause->AddComponent<RectShow>();
    UF::Label(scene, pause, "Title", "PAUSED", {0.4f, 0.3f}, {0, 0}, {500, 90}, 64);
    UF::ButtonTo(scene, pause, "ResumeButton", "RESUME", {0.4f, 0.5f}, {0, 0}, {260, 70}, &gm,
                 "ResumeButton");
    UF::ButtonTo(scene, pause, "RestartButton", "RESTART", {0.4f, 0.65f}, {-140, 0}, {240, 70}, &gm,
                 "RestartButton");
    UF::ButtonTo(scene, pause, "HomeButton", "HOME", {0.4f, 0.65f}, {140, 0}, {240, 70}, &gm, "HomeButton");
    // Held upright the rectangle sits below the content, which then keeps to the middle.
    auto* upright = pause->AddComponent<UprightLayout>();
    // The same sizes and vertical places as above, with the anchors moved from 0.4 to 0.5. A
    // change to one of these widgets has to be made in both spots.
    const struct {
        const char* name;
        glm::vec2 anchor, position, size;
    } centred[] = {{"Title", {0.5f, 0.3f}, {0, 0}, {500, 90}},
                   {"ResumeButton", {0.5f, 0.5f}, {0, 0}, {260, 70}},
                   {"RestartButton", {0.5f, 0.65f}, {-140, 0}, {240, 70}},
                   {"HomeButton", {0.5f, 0.65f}, {140, 0}, {240, 70}}};
    // Widgets are found by name, and one that is not found is skipped without notice: after a
    // rename it would simply keep its left-of-centre place on an upright screen.
    for (const auto& c : centred)
        if (GameObject* o = pause->FindChild(c.name))
            upright->Add(*o->GetComponent<tw::Widget>(), UprightLayout::At(c.anchor, c.position, c.size));

    GameObject* offline =
        &UF::Picture(scene, canvas, "ConnectToInternet", "NoticeBack", kCentre, {0, 0}, {620, 260}, kDark)
             ->gameObject();
    offline->SetActive(false);
    gm.connectToInternet = offline->handle();
    UF::Label(scene, offline, "Message", "Connect to the internet to play", kTop, {0, 40}, {580, 60}, 32);
    UF::ButtonTo(scene, offline, "RetryButton", "RETRY", kBottom, {0, -30}, {220, 64}, &gm, "netConnection");

    // The two screens differ in name and in the field that stores them: "LoadingScreen" goes to
    // loadingScreen, the other name to MulloadingScreen. Both take the taps, so nothing under them
    // can be pressed while loading.
    for (const char* name : {"LoadingScreen", "MulLoadingScreen"}) {
        GameObject* screen =
            &UF::FullPanel(scene, canvas, name, glm::vec4(0.02f, 0.02f, 0.05f, 1.0f))->gameObject();
        UF::Label(scene, screen, "Caption", "LOADING...", kCentre, {0, 0}, {500, 80}, 48);
        screen->SetActive(false);
        screen->GetComponent<tw::Image>()->raycastTarget = true;
        (std::string(name) == "LoadingScreen" ? gm.loadingScreen : gm.MulloadingScreen) = screen->handle();
    }
}

void BuildCameras(Scene& scene, GameManager& gm, GameObject* followed) {
    GameObject* rig = scene.CreateObject("RaceCamera");
    rig->AddComponent<tw::Camera>();
    auto* race = rig->AddComponent<tw::RaceCamera>();
    // Without a kart to follow the cameras are still made, but the race camera gets no target and
    // the map camera no follower.
    if (followed) race->SetTarget(followed);
    race->mount = gm.farViewMount;  // the race opens with the far view
    gm.raceCamera = H(race);
    GameObject* pivot = scene.CreateObject("CameraTiltPivot", rig);
    gm.cameraTiltPivot = pivot->handle();
    gm.nearViewMount = KartMeshes::kSteeringWheel;

    // Odd views belong to the near camera, even ones to the far camera, which the race opens with.
    GameObject* views = scene.CreateObject("CameraViews", pivot);
    // The order of this array is the numbering: entry i - 1 receives the object called "Camera"
    // plus i. Swapping two entries would mix up near and far views.
    tw::Handle<GameObject>* fields[] = {&gm.Camera1,  &gm.Camera2,  &gm.Camera3,  &gm.Camera4,
                                        &gm.Camera5,  &gm.Camera6,  &gm.Camera7,  &gm.Camera8,
                                        &gm.Camera9,  &gm.Camera10, &gm.Camera11, &gm.Camera12,
                                        &gm.Camera13, &gm.Camera14, &gm.Camera15, &gm.Camera16};
    for (int i = 1; i <= 16; ++i) {
        GameObject* o = scene.CreateObject("Camera" + std::to_string(i), views);
        o->SetActive(i % 2 == 0);
        *fields[i - 1] = o->handle();
    }

    GameObject* mapCamera = scene.CreateObject("MiniMapCamera");
    mapCamera->transform.localPosition = glm::vec3(0.0f, 120.0f, 0.0f);
    // A quarter turn about the x axis points the camera straight down from 120 m. Orthographic
    // drawing then keeps distances on the map equal, whatever their height.
    mapCamera->transform.localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    auto* camera = mapCamera->AddComponent<tw::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 60.0f;
    camera->targetTexture = "MiniMap";
    camera->depth = -1;
    if (followed) mapCamera->AddComponent<FollowCharacter>()->MainTarget = followed->handle();
}

// The match types' and the battle's parts: pickup collector, wrong-way check and damage volume on
// each player kart, damage volume, health bar and blast on each computer kart, the player's health
// bar, and the result buttons that belong to one race kind (the player's damage component shows
// the ones of the race being run).
void AddMatchParts(Scene& scene, GameManager& gm) {
    // Needs the win and pause panels, the race screen, the race camera and both kart lists, so it
    // runs after all the builders that store them; the panel handles are used without a null
    // check.
    const glm::vec3 volumeCentre{0.0f, 0.4f, 0.0f};
    const glm::vec3 volumeSize{1.8f, 1.0f, 2.5f};  // a little larger than the kart, so bumps enter it
    // The volume has the same centre as the kart's box, which is 1.3 by 0.8 by 2.0. It therefore
    // stands out 0.25 m at each side, 0.25 m at front and back, and 0.1 m above and below.
    auto addVolume = [&](GameObject* kart) {
        // Untagged, so that the other side's volume never counts as a kart.
        GameObject* v = scene.CreateObject("DamageVolume", kart);
        auto* box = v->AddComponent<tw::BoxCollider>();
        // A trigger reports overlaps without pushing, so the volume adds nothing to how karts
        // bounce off each other.
        box->isTrigger = true;
        box->center = volumeCentre;
        box->size = volumeSize;
        return v;
    };

    GameObject* win = gm.winPannel.get();
    GameObject* pause = gm.pausePannel.get();
    GameObject* next = win->FindChild("NextButton");
    GameObject* restart = win->FindChild("RestartButton");
    GameObject* restartSettings = pause->FindChild("RestartButton");
    // All three start hidden. The damage component of each player kart receives their handles
    // below, together with the battle's own next button.
    for (GameObject* b : {next, restart, restartSettings}) b->SetActive(false);
    // Lies exactly where "NextButton" lies and calls the same handler, so no more than one of the
    // two should be visible at a time.
    GameObject* nextMul = &UF::ButtonTo(scene, win, "NextButtonMul", "NEXT", kBottom, {220, -kMargin - 8},
                                        {200, 64}, &gm, "NextButton")
                               ->gameObject();
    nextMul->SetActive(false);

    GameObject* ui = gm.uiGameplay.get();
    tw::Image* healthBack =
        UF::Picture(scene, ui, "PlayerHealth", "HealthBack", kTop, {0, 40}, {300, 30}, kShade);
    healthBack->gameObject().SetActive(false);
    auto* slider = scene.CreateObject("HealthSlider", &healthBack->gameObject())->AddComponent<tw::Slider>();
    slider->SetAnchor(kCentre);
    slider->sizeDelta = {288, 20};
    slider->color = glm::vec4(0.3f, 0.9f, 0.35f, 1.0f);
    // The slider is a display only: it cannot be dragged, and taps pass through to whatever is
    // under it.
    slider->interactable = false;
    slider->raycastTarget = false;
    slider->SetValue(1.0f);

    // Any of the player karts may be the one that races, so all of them get the parts. They share
    // one health slider and one set of buttons.
    for (auto& handle : gm.playerKarts) {
        GameObject* kart = handle.get();
        kart->AddComponent<PickUpHelper>();
        auto* wrongWay = kart->AddComponent<WrongDirectionChecker>();
        wrongWay->trigCheckPoint = H(kart->GetComponent<CheckPointTriggered>());
        auto* damage = addVolume(kart)->AddComponent<PlayerCollisionDetection>();
        damage->thisKart = kart->handle();
        damage->KartHealth = H(slider);
        damage->restartButton = restart->handle();
        damage->nextBUtton = next->handle();
        damage->restartButtonSettings = restartSettings->handle();
        damage->nextBUttonMul = nextMul->handle();
        // The place and lap labels are handed over as objects, so they can be hidden along with
        // their captions, which are their children.
        damage->Position = gm.positionText->gameObject().handle();
        damage->Laps = gm.lapsCountText->gameObject().handle();
    }

    tw::RaceCamera* raceCamera = gm.raceCamera.get();
    tw::Camera* view = raceCamera ? raceCamera->GetComponent<tw::Camera>() : nullptr;
    for (auto& handle : gm.AIKarts) {
        GameObject* kart = handle.get();
        auto* damage = addVolume(kart)->AddComponent<CollisionDetection>();
        damage->thisKart = kart->handle();
        // The bar is a child of the race screen, not of the kart: HealthBarFollow moves it, using
        // the kart and the race camera's view. It is hidden whenever the race screen is.
        tw::Image* holder =
            UF::Picture(scene, ui, kart->name + "Health", "", kTopLeft, {0, 0}, {90, 12}, glm::vec4(0.0f));
        holder->pivot = glm::vec2(0.5f);  // centred over the kart
        auto* follow = holder->gameObject().AddComponent<HealthBarFollow>();
        follow->target = kart->handle();
        follow->viewCamera = H(view);
        tw::Image* bar = UF::Picture(scene, &holder->gameObject(), "HealthBar", "HealthFill", kCentre, {0, 0},
                                     {90, 12}, glm::vec4(0.9f, 0.2f, 0.15f, 1.0f));
        bar->fillMethod = tw::Image::FillMethod::Horizontal;
        damage->KartHealth = H(bar);
        // The blast object stays active and only the fireball inside it is hidden, so the effect
        // component can work before anything is seen.
        GameObject* blast = scene.CreateObject("Blast", kart);
        auto* effect = blast->AddComponent<BlastEffect>();
        GameObject* fireball = scene.CreateObject("Fireball", blast);
        fireball->SetActive(false);
        effect->visual = fireball->handle();
        damage->blast = H(effect);
    }
}

// Where a rescued kart goes: onto its last passed checkpoint (the lap line before the first),
// facing along the route, moved across the road if another kart already stands there. The
// checkpoint's own volume does not count a kart twice, so its counter stays as it was.
bool RescuePose(const tw::GameObject& kart, tw::KartRescue::Pose* pose) {
    // Returns false, with `pose` untouched, when there is no live race, no checkpoint list, or the
    // checkpoint object is gone. The pose is written only at the very end.
    GameManager* gm = GameManager::Live();
    if (!gm || gm->positionCheckPoints.empty()) return false;
    const auto* counter = kart.GetComponent<CheckPointTriggered>();
    const int count = static_cast<int>(gm->positionCheckPoints.size());
    const int passed = counter ? counter->triggeredCheckPoint : 0;
    // Checkpoints are numbered from 1 and the list from 0. With 12 checkpoints, a kart that passed
    // number 5 gets index 4, and one that has passed none gets index 11, the lap line. A number
    // outside the list is also sent to the lap line.
    const int index = passed >= 1 && passed <= count ? passed - 1 : count - 1;
    const GameObject* checkpoint = gm->positionCheckPoints[static_cast<size_t>(index)].get();
    if (!checkpoint) return false;
    glm::vec3 at = checkpoint->transform.position();
    // The checkpoint's own heading is the fallback, used when the level has no route of at least
    // two points or the route gives no usable direction.
    float yaw = checkpoint->transform.yawDegrees();
    if (LevelManager* level = gm->levelManager.get())
        if (tw::WaypointRoute* route = level->waypointsAIContainer.get(); route && route->Count() > 1) {
            const glm::vec3 dir = route->DirectionAtDistance(route->DistanceAlong(at));
            // atan2(x, z) gives the heading as the track data counts it: 0 faces +z and 90 faces
            // +x. A direction with almost no ground part has no heading, so then the checkpoint's
            // is kept.
            if (std::abs(dir.x) + std::abs(dir.z) > 1e-3f) yaw = glm::degrees(std::atan2(dir.x, dir.z));
        }
    const glm::vec3 across = tw::Transform::YawRotation(yaw) * glm::vec3(1, 0, 0);
    std::vector<glm::vec3> others;
    // The kart being rescued is left out; otherwise it could block its own place when it is stuck
    // near the checkpoint.
    for (const auto& entry : *gm->allCars)
        if (const CheckPointTriggered* c = entry.get(); c && &c->gameObject() != &kart)
            others.push_back(c->transform().position());
    // Tries the middle first, then 3 m and 6 m to either side. With another kart standing 1 m
    // along the positive side, shift 0 is 1 m away, 3 is 2 m away, and -3 is 4 m away and is
    // taken. If all five are blocked the middle is used after all.
    for (float shift : {0.0f, 3.0f, -3.0f, 6.0f, -6.0f}) {
        const glm::vec3 spot = at + across * shift;
        const bool clear = std::none_of(others.begin(), others.end(), [&](const glm::vec3& o) {
            // Measured on the ground only, so a kart at another height still blocks the spot.
            return glm::length(glm::vec2(o.x - spot.x, o.z - spot.z)) < 3.0f;
        });
        if (clear) {
            at = spot;
            break;
        }
    }
    pose->position = at;
    pose->yawDegrees = yaw;
    return true;
}

// Every kart can be put back on the road; the player's through a fade of the whole screen.
void AddRescue(Scene& scene, GameManager& gm, const std::shared_ptr<RaceContent>& content, GameObject* canvas,
               GameObject* player) {
    // Created after the panels as a child of the canvas, fully transparent and switched off. Only
    // player karts are given it, so a computer kart's rescue never darkens the screen.
    tw::Image* cover = UF::FullPanel(scene, canvas, "RescueFade", glm::vec4(0.0f, 0.0f, 0.0f, 0.0f));
    cover->gameObject().SetActive(false);
    // The road of the level being raced, read once when first asked.
    struct Road {
        std::vector<glm::vec2> centre;
        float reach = 0.0f;
        // Set before the track is read, so a load that fails is not tried again at each check.
        bool known = false;
    };
    // Held by a shared pointer because the callbacks go on using it after this function returns.
    // The centre line is thus read once and used by all karts.
    auto road = std::make_shared<Road>();
    // Each kart its own copy, which remembers where on the road that kart was last.
    auto drivable = [road, content, check = RoadCheck{}](const glm::vec3& p) mutable {
        if (!road->known) {
            GameManager* live = GameManager::Live();
            const LevelSelectionData* level = live ? live->level() : nullptr;
            // While no level is known yet the answer is "drivable" and `known` stays false, so the
            // next call asks again.
            if (!level || !content->track) return true;
            road->known = true;
            try {
                const auto track = content->track(level->country);
                // Arenas and lines of fewer than three points leave `centre` empty, and an empty
                // line makes every place count as drivable. Karts are then never judged to be off
                // the road.
                if (track && !track->isArena && track->centerLine.size() > 2) {
                    road->centre = track->centerLine;
                    // The walls stand a few metres off the road; a kart beyond them has gone
                    // through.
                    road->reach = track->width * 0.5f + 4.5f;
                }
            } catch (const std::exception&) {
                // A track that cannot be read turns the off-road check off for this race and does
                // not stop it.
                road->centre.clear();
            }
        }
        return road->centre.empty() || check.Within(road->centre, {p.x, p.z}, road->reach);
    };
    // The bool `player` hides the function's own `player` pointer inside this lambda; the button
    // code below it uses the pointer again.
    auto equip = [&](GameObject* kart, bool player) {
        auto* rescue = kart->AddComponent<tw::KartRescue>();
        // The callback keeps a handle, not a pointer, so it can tell when the kart no longer
        // exists and refuse the rescue.
        const tw::Handle<GameObject> self = kart->handle();
        rescue->placeBack = [self](tw::KartRescue::Pose* pose) {
            const GameObject* k = self.get();
            return k && RescuePose(*k, pose);
        };
        rescue->onDrivable = drivable;
        if (player) rescue->fadeCover = cover->HandleAs<tw::Widget>();
    };
    for (auto& h : gm.playerKarts) equip(h.get(), true);
    for (auto& h : gm.AIKarts) equip(h.get(), false);
    // Has to come after the loops above, since the button's target is the KartRescue that `equip`
    // adds. Without a race screen or a player kart there is no button.
    if (GameObject* ui = gm.uiGameplay.get(); ui && player)
        UF::ButtonTo(scene, ui, "RescueButton", "RESCUE", kTopRight, {-kMargin, 416}, {120, 56},
                     player->GetComponent<tw::KartRescue>(), "Request");
}

void RegisterMenuPlaceholder() {
    // A menu that is already registered is kept. Otherwise a scene with one empty object takes the
    // name, so that leaving the race has a scene to load.
    if (tw::SceneManager::IsRegistered("MainMenu")) return;
    tw::SceneManager::Register("MainMenu", [](Scene& scene) { scene.CreateObject("MainMenuPlaceholder"); });
}
}  // namespace

bool WithinReachOfLoop(const std::vector<glm::vec2>& loop, glm::vec2 p, float reach, size_t* hint,
                       float* distance) {
    // Tells whether p lies within `reach` of any segment of the closed loop. `hint` must point to
    // a valid index variable: the search starts there, and on success the segment found is stored
    // in it. `distance` may be null. An empty loop gives false and leaves both as they were.
    const size_t n = loop.size();
    if (n == 0) return false;
    auto near = [&](size_t i) {
        // Segment i runs from point i to the next one, and the modulo joins the last point to the
        // first.
        const glm::vec2 a = loop[i], b = loop[(i + 1) % n];
        const glm::vec2 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        // u is the nearest point's position along the segment, held between its ends. From (0, 0)
        // to (10, 0), the point (4, 3) gives u = 0.4 and a distance of 3. Two equal neighbouring
        // points have length zero, and u = 0 avoids dividing by it.
        const float u = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::length(a + ab * u - p);
        // Written for each segment tried, so after a failed search it holds the last one's
        // distance, which need not be the smallest.
        if (distance) *distance = d;
        return d <= reach;
    };
    // A hint left over from a longer loop may be out of range, and the search then starts at 0.
    const size_t home = *hint < n ? *hint : 0;
    // Works outwards in both directions from the hint, so a kart that has moved little is found
    // within a step or two. With 5 points and home 0 the order is 0, 1, 4, 2, 3, each once; with
    // an even count the two directions meet at the last step, where the second test is skipped.
    for (size_t step = 0; step <= n / 2; ++step) {
        const size_t ahead = (home + step) % n, behind = (home + n - step) % n;
        if (near(ahead)) {
            *hint = ahead;
            return true;
        }
        if (behind != ahead && near(behind)) {
            *hint = behind;
            return true;
        }
    }
    return false;
}

bool RoadCheck::Within(const std::vector<glm::vec2>& loop, glm::vec2 p, float reach) {
    // If the last full search left room to spare, a point that has moved less than that from
    // `anchor_` must still be in reach, and the search is skipped. The shortcut does not look at
    // `loop` or `reach`, so one RoadCheck must be used with the same road throughout.
    if (room2_ > 0.0f) {
        const glm::vec2 moved = p - anchor_;
        if (glm::dot(moved, moved) < room2_) return true;
    }
    float d = 0.0f;
    const bool within = WithinReachOfLoop(loop, p, reach, &hint_, &d);
    // Moving a distance m changes the distance to the found segment by at most m, so what is left
    // of `reach` can be moved in any direction; kMargin is held back from it. Squares are stored
    // to compare without a square root.
    const float room = reach - d - kMargin;
    room2_ = within && room > 0.0f ? room * room : 0.0f;
    // Moved only after a full search. Movement is thus measured from the last checked point, and
    // many small steps add up until a new search is due.
    anchor_ = p;
    return within;
}

void BuildGamePlayScene(Scene& scene, const std::shared_ptr<RaceContent>& content) {
    // The controller comes first, so it has published itself before anything else in the scene wakes.
    GameManager& gm = *scene.CreateObject("GameManager")->AddComponent<GameManager>();
    // Added right after the controller, on the same object.
    gm.gameObject().AddComponent<FocusPause>();
    gm.gameState = GameState::Starter;
    gm.gameData = content->gameData;
    // Every country gets a template, the battle's included; GameManager picks among them by
    // country. The loader is copied into each lambda, which therefore does not depend on this
    // function's locals.
    for (int c = 0; c < kCountryCount; ++c) {
        const auto country = static_cast<CountryNames>(c);
        auto load = content->track;
        gm.allTrackTemplates.push_back(
            {country, TrackTemplate::From([load, country] { return load(country); })});
    }
    // One Material is made per kind of surface and shared through the pointer, so a new picture
    // re-skins everything that uses it. The picture names have the form "THAILAND/Road".
    // mainTexture starts empty, and the two battle countries without a field get no picture here.
    for (const char* name : {"Ground", "Road", "Kerb", "Verge"}) {
        RegionMaterialsTextures region;
        region.materialName = name;
        region.changeableMaterial = std::make_shared<Material>(Material{name, ""});
        const std::string suffix = std::string("/") + name;
        region.india = "INDIA" + suffix;
        region.thailand = "THAILAND" + suffix;
        region.brazil = "BRAZIL" + suffix;
        region.southKorea = "SOUTHKOREA" + suffix;
        region.uae = "UAE" + suffix;
        region.us = "US" + suffix;
        region.thailandOPEN = "THAILANDOPEN" + suffix;
        gm.changeableRegionalData.push_back(std::move(region));
    }

    Hud hud;
    GameObject* canvasObject = scene.CreateObject("Canvas");
    canvasObject->AddComponent<tw::Canvas>()->matchShorterSide = true;
    hud.canvas = canvasObject;
    // One line for each computer kart and one for the player.
    const int rows = content->computerKarts + 1;
    BuildRaceUi(scene, hud, gm, rows);
    BuildDashboard(scene, canvasObject, gm);
    BuildStartLights(scene, canvasObject, gm);
    RaceHudLayout* layout = canvasObject->GetComponent<RaceHudLayout>();
    // Dereferences the layout, which exists only because BuildRaceUi has already run.
    BuildStartInfo(scene, canvasObject, *layout);
    BuildPanels(scene, canvasObject, gm);

    const std::vector<KartProperties>& karts = content->karts;
    // Holds the default properties, used only when the kart list is empty.
    const KartProperties fallback{};
    // One player kart per loaded garage kart, so a stored choice past the end of a short kart
    // list falls back to the first kart instead of a kart with no properties.
    const int playerKartCount = std::clamp(static_cast<int>(karts.size()), 1, kPlayerKarts);
    // The count is held between 1 and 8: an empty list still gives one kart, made from `fallback`,
    // and a list of 12 gives 8.
    for (int i = 0; i < playerKartCount; ++i) {
        const KartProperties& props = i < static_cast<int>(karts.size()) ? karts[i] : fallback;
        GameObject* kart = BuildKart(scene, "PlayerKart" + std::to_string(i + 1), props, true);
        // `idle` wins over `autoplay`: such a kart gets neither the computer driver nor the input
        // component. With autoplay alone it gets both.
        if (RaceOptions::autoplay && !RaceOptions::idle) kart->AddComponent<tw::AIDriver>()->skill = 1.0f;
        if (!RaceOptions::idle) kart->AddComponent<tw::PlayerCarInput>();
        // All player karts point to the one HUD flag, unlike computer karts, which carry their
        // own.
        kart->GetComponent<CarStats>()->FlagPlayer = H(hud.playerFlag);
        gm.playerKarts.push_back(kart->handle());
    }
    // The result is always inside the list of karts just built, because a stored index out of
    // range, or a kart that is not owned, falls back to 0.
    const int selected = PlayerData::SelectedOwnedKart(playerKartCount);
    GameObject* playerKart = gm.playerKarts[selected].get();
    // The player's name rides over the player's own kart.
    if (hud.playerName) {
        hud.playerName->gameObject().SetParent(playerKart, false);
        hud.playerName->gameObject().transform.localPosition = glm::vec3(0.0f, 1.6f, 0.0f);
    }
    // Computer karts race on the player's own kart, told apart by colour, so the level's
    // difficulty comes from how well they drive: their skills rise from level 1 to the last.
    const KartProperties& playerProps =
        selected < static_cast<int>(karts.size()) ? karts[selected] : fallback;
    // Level 1 gives 0, level 15 gives 0.5 and level 29 gives 1; the clamp keeps later levels at 1.
    const float progress = std::clamp((MainmenuHandler::levelSelected - 1) / 28.0f, 0.0f, 1.0f);
    for (int i = 0; i < content->computerKarts; ++i) {
        // A copy of the player's properties, in which only the colour and the name are replaced
        // below. Speed, grip and fuel stay equal to the player's.
        KartProperties props = playerProps;
        if (!karts.empty()) {
            // Walks on from the player's kart and wraps round. With 8 karts and number 6 chosen,
            // the computer karts look like 7, 0, 1 and so on. A look repeats the player's own only
            // when there are as many computer karts as garage karts, or more.
            const KartProperties& look = karts[(selected + i + 1) % karts.size()];
            props.color = look.color;
            props.kartName = look.kartName;
        }
        GameObject* kart = BuildKart(scene, "AIKart" + std::to_string(i + 1), props, false);
        auto* driver = kart->AddComponent<tw::AIDriver>();
        // On level 1 the skill falls between 0.2 and 0.55, on level 15 between 0.4 and 0.75, and
        // from level 29 on between 0.6 and 0.95. The range moves up but keeps its width, so
        // opponents still differ from each other.
        driver->skill = tw::Random::Range(0.2f + 0.4f * progress, 0.55f + 0.4f * progress);
        driver->chaseTarget = playerKart->handle();
        gm.AIKarts.push_back(kart->handle());
    }

    // Comes before AddMatchParts, which hands the race camera's view to the health bars.
    BuildCameras(scene, gm, playerKart);
    auto* explosion = scene.CreateObject("ExplosionSound")->AddComponent<tw::AudioSource>();
    explosion->clip = "Explosion";
    gm.ExplosionSound = H(explosion);
    gm.rankingManager = H(scene.CreateObject("RankingManager")->AddComponent<CarPositionManager>());
    // Both calls need the finished kart lists. AddRescue is second, so its fade is added to the
    // canvas after the panels and the health bars.
    AddMatchParts(scene, gm);
    AddRescue(scene, gm, content, canvasObject, playerKart);
    PresentationHooks::Race(scene, gm.winPannel.get());
    // The rest of the layout's handles can only be set now, when the panels and the camera exist.
    layout->winPanel = gm.winPannel.get()->handle();
    layout->bigPosition = gm.winPannelPosText->gameObject().handle();
    if (GameObject* title = gm.winPannel->FindChild("Title"))
        layout->winTitle = H(title->GetComponent<tw::Text>());
    layout->viewCamera = H(gm.raceCamera->GetComponent<tw::Camera>());
    // Lists the seven screens the layout deals with; the loading screens and the offline notice
    // are not among them.
    layout->panels = {gm.uiGameplay,  gm.dashboardCanvas, gm.startAnimCanvas, layout->startInfo,
                      gm.pausePannel, gm.failePanel,      gm.winPannel};
}

void RegisterGamePlayScene(std::shared_ptr<RaceContent> content) {
    // The lambda shares ownership of the content, which therefore lives as long as the
    // registration and serves each load of the scene.
    tw::SceneManager::Register("GamePlay", [content](Scene& scene) { BuildGamePlayScene(scene, content); });
    RegisterMenuPlaceholder();
}

void RegisterGamePlayScene() {
    // The shared content is asked for when the scene is loaded, not when it is registered, so
    // registering costs no loading.
    tw::SceneManager::Register("GamePlay",
                               [](Scene& scene) { BuildGamePlayScene(scene, RaceContent::Shared()); });
    RegisterMenuPlaceholder();
}
