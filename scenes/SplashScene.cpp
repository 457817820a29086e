#include "scenes/SplashScene.h"

#include "ads/AdObjects.h"
#include "ads/AppOpenAdManager.h"
#include "ads/GoogleAdMobController.h"
#include "analytics/AnalyticsObject.h"
#include "engine/AudioSource.h"
#include "engine/SceneManager.h"
#include "frontend/MenuFocus.h"
#include "frontend/SoundsManager.h"
#include "frontend/SplashManager.h"
#include "frontend/UprightLayout.h"
#include "notifications/NotificationsObject.h"
#include "race/ContentLoader.h"
#include "race/RaceOptions.h"
#include "scenes/UiFactory.h"

namespace {
using tw::GameObject;
using UF = UiFactory;
const glm::vec4 kAccent{1.0f, 0.78f, 0.15f, 1.0f};
const glm::vec2 kCentre{0.5f, 0.5f};

void BuildSurvivors(tw::Scene& scene) {
    nlohmann::json settings;
    try {
        // A ContentError leaves `settings` a null JSON value, which is still passed on, so a
        // missing settings file does not stop the splash from being built.
        settings = ContentLoader::LoadSettings(RaceOptions::contentDir);
    } catch (const ContentError&) {
        // Checked at start-up; without settings the ad controller has no unit ids.
    }
    CreateAdObjects(scene, settings);
    scene.CreateObject("AppOpenAdManager")->AddComponent<AppOpenAdManager>();
    AnalyticsObject::Create(scene);
    NotificationsObject::Create(scene, RaceOptions::contentDir);

    GameObject* sound = scene.CreateObject("SoundsManager");
    auto* music = sound->AddComponent<tw::AudioSource>();  // the music channel is the player's own source
    music->loop = true;
    // One-shot clips get their own source on a child object, apart from the looping music source
    // on the parent.
    auto* effects = scene.CreateObject("OneShotClips", sound)->AddComponent<tw::AudioSource>();
    // Added after the music source, so that source is already on the object when the player is
    // attached.
    auto* player = sound->AddComponent<SoundsManager>();
    player->oneShotClips = effects->HandleAs<tw::AudioSource>();
    player->allClips = {"Main_menu_music", "ButtonClick", "RaceStartOld", "RaceFninish_Celebration",
                        "RaceMusic1",      "RaceMusic2",  "RaceMusic3",   "RaceMusic4",
                        "RaceMusic5"};
    // These five names also stand in allClips, so a renamed race clip has to change in both lists.
    player->regionalBGMusic = {"RaceMusic1", "RaceMusic2", "RaceMusic3", "RaceMusic4", "RaceMusic5"};
}
}  // namespace

void BuildSplashScene(tw::Scene& scene) {
    BuildSurvivors(scene);

    GameObject* canvas = scene.CreateObject("Canvas");
    auto* canvasComponent = canvas->AddComponent<tw::Canvas>();
    canvasComponent->fitReference = true;
    // Behind the picture: the title and the bar that fills while the menu is on its way.
    UF::FullPanel(scene, canvas, "Background", glm::vec4(0.04f, 0.05f, 0.12f, 1.0f));
    tw::Text* title =
        UF::Label(scene, canvas, "GameTitle", "TARNWHEEL", kCentre, {0, -70}, {900, 130}, 120, kAccent);
    title->bold = true;
    UF::Label(scene, canvas, "Tagline", "KART RACING ROUND THE WORLD", kCentre, {0, 30}, {800, 44}, 34);
    tw::Image* bar = UF::Picture(scene, canvas, "ProgressBar", "BarBack", {0.5f, 0.78f}, {0, 0}, {640, 28},
                                 glm::vec4(0.0f, 0.0f, 0.0f, 0.6f));
    tw::Image* fill = UF::Picture(scene, &bar->gameObject(), "ProgressFill", "BarFill", kCentre, {0, 0},
                                  {628, 18}, kAccent);
    fill->fillMethod = tw::Image::FillMethod::Horizontal;
    fill->fillAmount = 0.0f;
    UF::Label(scene, canvas, "LoadingText", "LOADING", {0.5f, 0.78f}, {0, 44}, {400, 40}, 30);

    // The splash picture over all of it for the first seconds.
    tw::Image* splash = UF::FullPanel(scene, canvas, "Splash", glm::vec4(0.96f, 0.55f, 0.1f, 1.0f));
    tw::Image* badge =
        UF::Picture(scene, &splash->gameObject(), "Wheel", "Flag", kCentre, {0, -60}, {260, 174});
    (void)badge;
    tw::Text* studio = UF::Label(scene, &splash->gameObject(), "Studio", "TARNWHEEL STUDIO", kCentre, {0, 90},
                                 {900, 90}, 72, glm::vec4(1.0f));
    studio->bold = true;
    UF::Label(scene, &splash->gameObject(), "Presents", "presents", kCentre, {0, 160}, {400, 44}, 34);

    // Held upright the canvas is as wide as the title lines, not a landscape window shrunk.
    auto* upright = canvas->AddComponent<UprightLayout>();
    upright->canvases = {canvasComponent->HandleAs<tw::Canvas>()};
    upright->Add(*title, UprightLayout::At(kCentre, {0, -70}, {680, 130}));
    for (GameObject* line : {canvas->FindChild("Tagline"), &studio->gameObject()})
        if (auto* w = line ? line->GetComponent<tw::Widget>() : nullptr)
            upright->Add(*w, UprightLayout::At(kCentre, w->anchoredPosition, {680, w->sizeDelta.y}));

    auto* manager = scene.CreateObject("SplashManager")->AddComponent<SplashManager>();
    manager->Splash = splash->gameObject().handle();
    manager->progressFill = fill->HandleAs<tw::Image>();
    // The consent form comes up over the splash on a first launch: the keyboard and a game
    // controller answer it as they do the menu's buttons.
    MenuFocus::AddTo(scene, {"ConsentYesButton"});
}

// Hands over the builder itself, not a built scene, so it has to run before the scene manager is
// asked for "Splash".
void RegisterSplashScene() {
    tw::SceneManager::Register("Splash", BuildSplashScene);
}
