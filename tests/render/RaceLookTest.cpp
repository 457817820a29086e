// The race's looks and sounds, headless: every track dressed within its triangle budget and in its
// palette, scenery inside its footprint, the dressed race scene's layers and cameras, wheels that
// turn and steer, engine notes that follow the revolutions, and a lost focus pausing the race.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/AudioSource.h"
#include "engine/MixerAudioBackend.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Widgets.h"
#include "race/ContentLoader.h"
#include "race/LevelManager.h"
#include "scenes/KartVisual.h"
#include "scenes/SceneryMeshes.h"
#include "scenes/SmokeCloud.h"
#include "scenes/Spinner.h"
#include "scenes/TrackMeshes.h"
#include "scenes/Visuals.h"
#include "tests/race/RaceTestSupport.h"
#include "vehicle/CarController.h"
#include "vehicle/KartEngineSound.h"
#include "vehicle/TouchControlButton.h"

namespace {

// TW_SOURCE_DIR must be defined by the build as a string literal, since it is joined to "/content"
// by literal concatenation.
constexpr const char* kContent = TW_SOURCE_DIR "/content";
// What one track may cost to draw in full; the view draws a part of it.
constexpr size_t kTrackTriangleBudget = 70000;

size_t Triangles(const std::vector<const tw::MeshData*>& meshes) {
    size_t n = 0;
    for (const tw::MeshData* m : meshes) n += m->TriangleCount();
    return n;
}

// Looks for one vertex whose red, green and blue are each strictly closer to `c` than `tolerance`;
// alpha is ignored. A mesh with no vertex colours gives false.
bool HasColour(const tw::MeshData& m, glm::vec3 c, float tolerance) {
    for (const glm::vec4& v : m.colors)
        if (glm::all(glm::lessThan(glm::abs(glm::vec3(v) - c), glm::vec3(tolerance)))) return true;
    return false;
}

// Goes through the country numbers from 0 to kCountryCount - 1, so a country added to the enum and
// the count needs a loadable track in the content folder. The scoped trace puts the country's name
// on any failure below.
TEST(TrackLooks, EveryTrackIsBuiltInItsPaletteWithinItsBudget) {
    for (int c = 0; c < kCountryCount; ++c) {
        const TrackData track = ContentLoader::LoadTrack(kContent, static_cast<CountryNames>(c));
        SCOPED_TRACE(CountryName(track.country));
        const tw::MeshData surface = TrackMeshes::Surface(track), walls = TrackMeshes::Walls(track),
                           barriers = TrackMeshes::Barriers(track), arch = TrackMeshes::FinishArch(track),
                           scenery = SceneryMeshes::Batch(track);
        for (const tw::MeshData* m : {&surface, &walls, &barriers, &arch, &scenery})
            EXPECT_EQ(m->Problem(), "");
        // The five meshes share one budget, so heavier scenery leaves less for the road, walls,
        // barriers and arch. The limit is strict: exactly 70000 triangles fails.
        EXPECT_LT(Triangles({&surface, &walls, &barriers, &arch, &scenery}), kTrackTriangleBudget);
        EXPECT_FALSE(scenery.Empty());
        EXPECT_FALSE(arch.Empty());
        // Holds both ways: a track that lists barriers must get a mesh for them, and one that
        // lists none must get an empty mesh.
        EXPECT_EQ(barriers.Empty(), track.barriers.empty());
        EXPECT_TRUE(HasColour(surface, glm::vec3(TrackMeshes::Vivid(track.palette.road, 1.0f)), 0.02f))
            << "the road";
        EXPECT_TRUE(HasColour(surface, glm::vec3(TrackMeshes::Vivid(track.palette.ground)), 0.08f))
            << "the ground";
        // Tiles hold every triangle once.
        size_t tiled = 0;
        for (const tw::MeshData& tile : TrackMeshes::Tiles(surface, Visuals::kTileSize)) {
            EXPECT_EQ(tile.Problem(), "");
            tiled += tile.TriangleCount();
        }
        // A triangle lost at a tile's edge would make the sum smaller, and one put into two tiles
        // would make it larger.
        EXPECT_EQ(tiled, surface.TriangleCount());
    }
}

TEST(TrackLooks, EverySceneryKindIsItsOwnShapeInsideItsFootprint) {
    const TrackPalette palette = ContentLoader::LoadTrack(kContent, CountryNames::INDIA).palette;
    // Vertex and triangle counts of the kinds met so far, used as a cheap fingerprint of a shape.
    std::set<std::pair<size_t, size_t>> shapes;
    for (const std::string& kind : SceneryKinds()) {
        const tw::MeshData m = SceneryMeshes::Make(kind, palette, 3);
        ASSERT_FALSE(m.Empty()) << kind;
        EXPECT_EQ(m.Problem(), "") << kind;
        // What stands on the ground keeps to the footprint; a crown or a roof overhead may spread.
        float ground = 0.0f, overall = 0.0f;
        for (const glm::vec3& p : m.positions) {
            // Distance from the upright axis through the mesh's own origin. A point at (3, 1, 4)
            // has r = 5 and counts in both reaches; one at (3, 6, 4) is above 2.5 and counts only
            // in `overall`.
            const float r = std::hypot(p.x, p.z);
            overall = std::max(overall, r);
            if (p.y < 2.5f) ground = std::max(ground, r);
        }
        // For a footprint of 2, the low part may reach 2.3 from the axis and the whole shape 4.
        EXPECT_LE(ground, SceneryFootprint(kind) * 1.15f) << kind << " spills over its footprint";
        EXPECT_LE(overall, SceneryFootprint(kind) * 2.0f) << kind;
        // The insert reports false when the pair is already there, so a new kind must differ from
        // every other in at least one of the two counts.
        EXPECT_TRUE(shapes.insert({m.VertexCount(), m.TriangleCount()}).second)
            << kind << " looks like another kind";
    }
    // A name that is no scenery kind has to come back as an empty mesh.
    EXPECT_TRUE(SceneryMeshes::Make("castle", palette, 0).Empty());
}

// A whole race with autoplay on, loaded afresh for each test and run without a window. `gm` is
// borrowed from the loaded race, not owned by the fixture.
class DressedRace : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRaceProcess();
        tw::Log::SetEchoToStderr(false);
        // Set after the reset, so that the reset cannot undo it, and before the load, so that the
        // race starts with it.
        RaceOptions::autoplay = true;
        gm = &LoadRace(1);
    }
    void TearDown() override { tw::Engine::Reset(); }
    GameManager* gm = nullptr;
    tw::HeadlessRunner runner;
};

// Runs in three stages: frames stepped with no renderer, one frame with a renderer that only
// stands in for drawing, then an engine reset. The checks depend on that order, because the first
// drawn frame is what builds the meshes.
TEST_F(DressedRace, LayersKeepSceneryOffTheMapAndMarkersOffTheScreen) {
    runner.StepFrames(3);
    tw::Scene& scene = *tw::SceneManager::ActiveScene();
    // The track's static look is made by the first frame that is drawn, and never without one.
    TrackLook* look = scene.FindObjectOfType<TrackLook>();
    ASSERT_NE(look, nullptr);
    EXPECT_FALSE(look->built());
    EXPECT_EQ(scene.Find("Surface1"), nullptr);
    // So are the karts' meshes; their parts and renderers are there from the start.
    const std::vector<KartVisual*> karts = scene.FindObjectsOfType<KartVisual>();
    ASSERT_EQ(karts.size(), gm->entrants().size());
    // Collects the renderers anew at each call, so the same lambda serves before and after the
    // drawn frame.
    auto kartRenderers = [&] {
        std::vector<tw::MeshRenderer*> parts;
        for (KartVisual* k : karts)
            for (tw::MeshRenderer* r : k->gameObject().GetComponentsInChildren<tw::MeshRenderer>())
                parts.push_back(r);
        return parts;
    };
    for (KartVisual* k : karts) EXPECT_FALSE(k->meshesMade());
    for (tw::MeshRenderer* r : kartRenderers()) EXPECT_EQ(r->mesh, nullptr) << r->gameObject().name;
    EXPECT_EQ(kartRenderers().size(), karts.size() * 8) << "body, driver, four wheels, shadow, marker";
    tw::NullRenderer drawing;
    // The engine is given the address of a local, so it is taken back right after the one frame,
    // before `drawing` goes out of scope.
    tw::Engine::SetRenderer(&drawing);
    runner.StepFrame();
    tw::Engine::SetRenderer(nullptr);
    EXPECT_TRUE(look->built());
    // The three frames stepped earlier had no renderer and do not count here.
    EXPECT_EQ(drawing.frames(), 1);
    for (const char* tile : {"Surface1", "Structures1", "Scenery1"})
        EXPECT_NE(look->gameObject().FindChild(tile), nullptr) << tile;
    for (tw::MeshRenderer* r : kartRenderers()) {
        ASSERT_NE(r->mesh, nullptr) << r->gameObject().name;
        EXPECT_EQ(r->mesh->Problem(), "") << r->gameObject().name;
        EXPECT_GT(r->mesh->VertexCount(), 0u) << r->gameObject().name;
    }
    const TrackData india = ContentLoader::LoadTrack(kContent, CountryNames::INDIA);
    EXPECT_EQ(tw::RenderSettings::lighting().fogColor, india.palette.fog);
    int screens = 0, maps = 0;
    for (tw::Camera* c : scene.FindObjectsOfType<tw::Camera>()) {
        // The camera that draws into a texture is the map's; the one without a target draws the
        // screen.
        const bool map = !c->targetTexture.empty();
        (map ? maps : screens)++;
        // Each bit of a culling mask stands for one layer, and shifting by the layer's number
        // brings its bit down to the lowest place. The map camera must see the markers but neither
        // scenery nor karts, the screen camera the reverse, and both must see layer 0.
        EXPECT_EQ((c->cullingMask >> Visuals::kMapLayer) & 1u, map ? 1u : 0u);
        EXPECT_EQ((c->cullingMask >> Visuals::kSceneryLayer) & 1u, map ? 0u : 1u);
        EXPECT_EQ((c->cullingMask >> Visuals::kKartLayer) & 1u, map ? 0u : 1u);
        EXPECT_EQ((c->cullingMask >> 0) & 1u, 1u);
    }
    EXPECT_EQ(screens, 1);
    EXPECT_EQ(maps, 1);
    std::map<int, int> byLayer;
    for (tw::MeshRenderer* r : scene.FindObjectsOfType<tw::MeshRenderer>()) ++byLayer[r->layer];
    EXPECT_GT(byLayer[Visuals::kSceneryLayer], 0);
    EXPECT_EQ(byLayer[Visuals::kMapLayer], static_cast<int>(gm->entrants().size()))
        << "one marker a kart in the race";
    // Pickups spin (their holders are off in a normal race) and the finish smoke has puffs.
    for (tw::GameObject* pickup : gm->levelManager->timeCheckPoints[0]->parent()->children())
        EXPECT_NE(pickup->FindChild("Look")->GetComponent<Spinner>(), nullptr);
    int clouds = 0;
    for (auto& o : scene.Objects())
        if (auto* cloud = o->GetComponent<SmokeCloud>()) {
            ++clouds;
            EXPECT_GT(cloud->puffs.size(), 0u);
        }
    int smokes = 0;
    // The comparison adds 1 for a smoke effect and 0 for any other kind. A track with no smoke
    // must therefore have no clouds.
    for (const TrackFinishEffect& e : india.finishEffects) smokes += e.kind == FinishEffectKind::Smoke;
    EXPECT_EQ(clouds, smokes);
    // The track and its atmosphere go with the scene.
    tw::Engine::Reset();
    // Comes last because the reset takes the scene down: `scene`, `look` and `karts` must not be
    // used from here on. The fixture's TearDown then resets a second time.
    EXPECT_EQ(tw::RenderSettings::lighting().fogColor, tw::Lighting{}.fogColor);
}

TEST_F(DressedRace, TouchControlsCarryIconsAndLightUpWhileHeld) {
    runner.StepSeconds(8.0);
    tw::Scene& scene = *tw::SceneManager::ActiveScene();
    tw::GameObject* gas = scene.Find("GasButton");
    ASSERT_NE(gas, nullptr);
    auto* control = gas->GetComponent<tw::TouchControlButton>();
    EXPECT_EQ(gas->FindChild("Icon")->GetComponent<tw::Image>()->sprite, "PedalGas");
    // Taken before the press, so that the release can be checked to return to exactly this alpha.
    // Each change is read only after a stepped frame.
    const float rest = control->color.a;
    control->OnPointerDown({7, {}});
    runner.StepFrame();
    EXPECT_GT(control->color.a, rest);
    control->OnPointerUp({7, {}});
    runner.StepFrame();
    EXPECT_FLOAT_EQ(control->color.a, rest);
}

// Covers focus lost at two moments: during the starting lights, where the state must not change,
// and during play, where the race must pause and wait for ResumeButton.
TEST_F(DressedRace, LostFocusPausesARunningRaceAndItStaysPausedUntilResumed) {
    runner.StepSeconds(2.0);
    ASSERT_EQ(gm->gameState, GameState::Starter);
    tw::Engine::SetFocus(false);
    tw::Engine::SetFocus(true);
    EXPECT_EQ(gm->gameState, GameState::Starter) << "the lights run on; there is no race to pause yet";
    EXPECT_FALSE(gm->pausePannel->activeSelf());
    // The bound of 1800 makes a race that never leaves the lights fail here instead of looping for
    // ever.
    ASSERT_TRUE(runner.StepUntil([&] { return gm->gameState == GameState::GamePlay; }, 60 * 30));
    runner.StepSeconds(1.0);
    tw::Engine::SetFocus(false);
    EXPECT_EQ(gm->gameState, GameState::GamePause);
    EXPECT_TRUE(gm->pausePannel->activeInHierarchy());
    EXPECT_EQ(tw::Time::timeScale, 0.0f);
    tw::Engine::SetFocus(true);
    // Frames are still stepped while the time scale is 0, which gives a late, unwanted resume the
    // chance to show itself.
    runner.StepSeconds(1.0);
    EXPECT_EQ(gm->gameState, GameState::GamePause);
    EXPECT_EQ(tw::Time::timeScale, 0.0f);
    gm->ResumeButton();
    EXPECT_EQ(gm->gameState, GameState::GamePlay);
}

// One kart alone on open ground, driven by hand.
class LoneKart : public ::testing::Test {
  protected:
    // The engine is reset first, so the audio backend and the scene registered below start from a
    // clean engine. A fatal failure in here keeps the test body from running.
    void SetUp() override {
        tw::Engine::Reset();
        tw::Log::SetEchoToStderr(false);
        tw::AudioBackend::Install(std::make_unique<tw::MixerAudioBackend>(false));
        // The builder runs inside LoadSceneNow and fills in `car` and `sound` through the captured
        // `this`; neither may be used before the load.
        tw::SceneManager::Register("Lone", [this](tw::Scene& s) {
            tw::GameObject* kart = s.CreateObject("Kart");
            car = kart->AddComponent<tw::CarController>();
            // The mass comes from the controller, which therefore has to be added before the body.
            kart->AddComponent<tw::Rigidbody>()->mass = car->kartMass;
            kart->AddComponent<tw::BoxCollider>()->size = glm::vec3(1.3f, 0.8f, 2.0f);
            sound = kart->AddComponent<tw::KartEngineSound>();
            Visuals::DressKart(s, *kart, {0.2f, 0.4f, 0.9f}, false);
        });
        tw::SceneManager::LoadSceneNow("Lone");
        visual = car->gameObject().FindChild("Body")->GetComponent<KartVisual>();
        car->canControl = true;
        ASSERT_NE(car->rigidbody(), nullptr);
        // A kinematic body is not moved by forces, so the throttle could not drive the kart
        // without this.
        car->rigidbody()->SetKinematic(false);
    }
    void TearDown() override { tw::Engine::Reset(); }
    // Gives the steering angle in degrees from where the axle points. Rolling turns the wheel
    // about that axle and leaves the result alone. A turn of 30 degrees about the upright axis
    // takes (1, 0, 0) to about (0.87, 0, -0.5), and atan2(0.5, 0.87) gives 30 back.
    static float HeadingOfWheel(const tw::GameObject& w) {
        const glm::vec3 axle = w.transform.localRotation * glm::vec3(1, 0, 0);
        return glm::degrees(std::atan2(-axle.z, axle.x));
    }

    tw::CarController* car = nullptr;
    tw::KartEngineSound* sound = nullptr;
    KartVisual* visual = nullptr;
    tw::HeadlessRunner runner;
};

TEST_F(LoneKart, WheelsTurnWithTheGroundCoveredAndTheFrontPairSteers) {
    ASSERT_NE(visual, nullptr);
    for (auto& w : visual->wheels) ASSERT_TRUE(w);
    car->throttleInput = 1.0f;
    runner.StepSeconds(1.5);
    const float before = visual->rearSpinDegrees();
    const float v = car->forwardSpeed();
    ASSERT_GT(v, 2.0f);
    runner.StepFrame();
    // The spin may wrap past a full turn within the frame: from 350 to 5 the difference is -345,
    // and adding 360 gives the true step of 15. The fmod brings an unwrapped step, such as 15 +
    // 360, back to 15.
    const float step = std::fmod(visual->rearSpinDegrees() - before + 360.0f, 360.0f);
    // One frame is a sixtieth of a second, and distance over radius is the angle in radians. At
    // speed 6 with a radius of 0.25 that is 0.1 / 0.25 = 0.4 radians, about 23 degrees. The 3
    // degrees of slack allow for the speed changing during the frame.
    EXPECT_NEAR(step, glm::degrees(v / 60.0f / visual->rearRadius), 3.0f);
    EXPECT_GT(std::fmod(visual->frontSpinDegrees() + 360.0f, 360.0f), 0.0f);

    car->steerInput = 1.0f;
    runner.StepFrame();
    EXPECT_NEAR(HeadingOfWheel(*visual->wheels[KartVisual::FrontLeft]), visual->maxSteerDegrees, 0.5f);
    EXPECT_NEAR(HeadingOfWheel(*visual->wheels[KartVisual::FrontRight]), visual->maxSteerDegrees, 0.5f);
    EXPECT_NEAR(HeadingOfWheel(*visual->wheels[KartVisual::RearLeft]), 0.0f, 0.01f);
    // Half the input the other way must give half the angle with its sign turned: with a limit of
    // 30 degrees, -15.
    car->steerInput = -0.5f;
    runner.StepFrame();
    EXPECT_NEAR(HeadingOfWheel(*visual->wheels[KartVisual::FrontLeft]), -visual->maxSteerDegrees * 0.5f,
                0.5f);
}

TEST_F(LoneKart, TheDriverStepsOutOfThePictureWhenTheCameraSitsInTheSeat) {
    tw::GameObject* eye = tw::SceneManager::ActiveScene()->CreateObject("Eye");
    eye->AddComponent<tw::Camera>();
    eye->transform.localPosition = {0, 0.9f, -0.4f};
    runner.StepFrame();
    ASSERT_TRUE(visual->driver);
    EXPECT_FALSE(visual->driver->enabled());
    // Moving the camera away shows that the hiding is undone and not done once for good.
    eye->transform.localPosition = {0, 1.6f, -5.0f};  // the chase view
    runner.StepFrame();
    EXPECT_TRUE(visual->driver->enabled());
}

TEST_F(LoneKart, EngineNoteRisesWithTheRevsAndFallsSilentWhenTimeStands) {
    tw::AudioSource* note = nullptr;
    // Picks the engine's own source by its clip, as the kart may carry others.
    for (tw::AudioSource* s : car->gameObject().GetComponents<tw::AudioSource>())
        if (s->clip == sound->clip) note = s;
    ASSERT_NE(note, nullptr);
    runner.StepFrames(10);
    EXPECT_TRUE(note->isPlaying());
    EXPECT_NEAR(note->pitch(), sound->idlePitch, 0.05f);
    // Read at idle, before the throttle opens, as the base for the louder note expected below.
    const float idleVolume = note->volume();
    car->throttleInput = 1.0f;
    runner.StepSeconds(2.0);
    EXPECT_GT(car->engineRPM(), tw::CarController::kIdleRPM + 1000.0f);
    EXPECT_GT(note->pitch(), sound->idlePitch + 0.3f);
    EXPECT_GT(note->volume(), idleVolume);
    // The small allowance is for float rounding at the top of the range.
    EXPECT_LE(note->pitch(), sound->maxPitch + 1e-4f);
    tw::Time::timeScale = 0.0f;
    runner.StepSeconds(1.0);
    EXPECT_LT(note->volume(), 0.01f) << "a paused race makes no engine noise";
    // Time runs again before `audible` is switched to false, so the silence checked next cannot be
    // put down to the pause.
    tw::Time::timeScale = 1.0f;
    sound->audible = [] { return false; };
    runner.StepSeconds(1.0);
    EXPECT_LT(note->volume(), 0.01f);
    // Being inaudible is checked by volume, but switching the kart off must stop the source
    // itself. The object still exists, so `note` can still be read.
    car->gameObject().SetActive(false);
    EXPECT_FALSE(note->isPlaying());
}

}  // namespace
