// The small presentation behaviours: turntable, crowd frames, glow, menu kart loop, hit test by
// transparency, the dispatcher guard and the developer's scene reset.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/AudioSource.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/HeadlessRunner.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "frontend/AlphaButtonClickMask.h"
#include "frontend/EventSystemChecker.h"
#include "frontend/ForcedReset.h"
#include "frontend/MainmenuAIStop.h"
#include "frontend/ObjectActivation.h"
#include "frontend/SpritesSwap.h"
#include "frontend/rotate_object.h"
#include "race/RaceOptions.h"
#include "tests/presentation/MaskPicture.h"

namespace {

// Time scale, input and the active scene are static engine state, so the engine is reset on both
// sides of each test and a paused clock or held button cannot leak into the next one.
class Presentation : public ::testing::Test {
  protected:
    void SetUp() override { tw::Engine::Reset(); }
    void TearDown() override { tw::Engine::Reset(); }

    // Registers the builder under the name, loads it and hands back the scene that is now active.
    // Tests that load again take the new reference instead of keeping the old one.
    tw::Scene& Load(const std::string& name, tw::SceneBuilder build) {
        tw::SceneManager::Register(name, std::move(build));
        runner.Load(name);
        return *tw::SceneManager::ActiveScene();
    }
    tw::HeadlessRunner runner;
};

// Turns the forward axis by the object's rotation and reads its heading in the ground plane, from
// 0 up to 360. Forward along +x gives 90; along -x, atan2 gives -90, which becomes 270.
float Yaw(const tw::GameObject& o) {
    const glm::vec3 f = o.transform.localRotation * glm::vec3(0, 0, 1);
    const float y = glm::degrees(std::atan2(f.x, f.z));
    return y < 0.0f ? y + 360.0f : y;
}

// The expected yaw after one frame of easing: a twentieth of the way to rest by the shorter turn.
// fmod keeps the sign of its input, so the difference is first brought to 0..360, then to
// -180..180. A rest angle 350 degrees ahead becomes -10, a step of -0.5.
float Eased(float a) {
    float d = std::fmod(rotate_object::kRestYaw - a, 360.0f);
    if (d < 0) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return a + d * 0.05f;
}

// Tracks the expected angle frame by frame: the press frame still eases, the drag frame only
// turns, by -0.1 degrees a pixel, the release frame leaves the angle alone, and easing resumes on
// the frame after.
TEST_F(Presentation, TurntableTurnsWithTheDragThenEasesBackButNotWhilePaused) {
    tw::Scene& scene =
        Load("Garage", [](tw::Scene& s) { s.CreateObject("Kart")->AddComponent<rotate_object>(); });
    tw::GameObject& kart = *scene.Find("Kart");
    EXPECT_NEAR(Yaw(kart), 90.0f, 1e-3f);

    tw::Input::FeedTouch(1, tw::TouchPhase::Began, {100, 300});
    runner.StepFrame();  // eases once before the finger is seen
    const float pressed = Eased(90.0f);
    EXPECT_NEAR(Yaw(kart), pressed, 1e-3f);
    tw::Input::FeedTouch(1, tw::TouchPhase::Moved, {150, 300});
    runner.StepFrame();
    EXPECT_NEAR(Yaw(kart), pressed - 5.0f, 1e-3f) << "50 px to the right turns it -5 degrees";

    tw::Input::FeedTouch(1, tw::TouchPhase::Ended, {150, 300});
    runner.StepFrame();
    EXPECT_NEAR(Yaw(kart), pressed - 5.0f, 1e-3f);
    float expected = pressed - 5.0f;
    for (int i = 0; i < 3; ++i) {
        runner.StepFrame();
        expected = Eased(expected);
        EXPECT_NEAR(Yaw(kart), expected, 1e-3f);
    }

    tw::Time::timeScale = 0.0f;
    runner.StepFrames(10);
    EXPECT_NEAR(Yaw(kart), expected, 1e-3f) << "paused: no easing";
    tw::Time::timeScale = 1.0f;
    // Each frame leaves 0.95 of the distance, so after 300 frames even half a turn has shrunk to
    // far less than the 0.01 allowed.
    runner.StepFrames(300);
    EXPECT_NEAR(Yaw(kart), rotate_object::kRestYaw, 0.01f);
}

TEST_F(Presentation, TurntableFollowsTheFingerThatStaysAfterTheFirstLifts) {
    tw::Scene& scene =
        Load("Garage", [](tw::Scene& s) { s.CreateObject("Kart")->AddComponent<rotate_object>(); });
    tw::GameObject& kart = *scene.Find("Kart");
    // Both fingers go down before the first frame, so the turntable has to choose one and later
    // hand over to the other.
    tw::Input::FeedTouch(1, tw::TouchPhase::Began, {100, 300});
    tw::Input::FeedTouch(2, tw::TouchPhase::Began, {600, 300});
    runner.StepFrame();
    // The lift and the other finger's move arrive in the same frame. The move must not be lost in
    // the handover: -30 px at -0.1 degrees a pixel is +3.
    tw::Input::FeedTouch(1, tw::TouchPhase::Ended, {100, 300});
    tw::Input::FeedTouch(2, tw::TouchPhase::Moved, {570, 300});
    const float before = Yaw(kart);
    runner.StepFrame();
    EXPECT_NEAR(Yaw(kart), before + 3.0f, 1e-3f) << "30 px to the left by the remaining finger";
    EXPECT_FALSE(kart.GetComponent<rotate_object>()->rotation_state_bool);
    EXPECT_EQ(kart.GetComponent<rotate_object>()->tempIndex, 2);
}

TEST_F(Presentation, CrowdShowsItsFramesInTurnEveryThreeTenthsOfASecond) {
    struct Case {
        const char* name;
        std::vector<std::string> frames;
        std::vector<std::string> shown;  // at the start, then after each 0.3 s
    };
    // The first picture seen is F1, not F0, because the first frame already moves on by one. After
    // F3 it wraps to F0, a single frame wraps onto itself, and an empty list leaves the material's
    // own texture.
    const Case cases[] = {
        {"four frames", {"F0", "F1", "F2", "F3"}, {"F1", "F2", "F3", "F0", "F1", "F2"}},
        {"one frame", {"F0"}, {"F0", "F0", "F0"}},
        {"no frames", {}, {"Painted", "Painted"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tw::Engine::Reset();
        auto material = std::make_shared<tw::Material>(tw::Material{"Crowd", glm::vec4(1.0f), "Painted"});
        // The builder borrows the material by reference, so it may only run within this pass of
        // the loop.
        Load("Stands", [&](tw::Scene& s) {
            auto* swap = s.CreateObject("Stand")->AddComponent<SpritesSwap>();
            swap->spectatorAnimSprites = c.frames;
            swap->spectatorMaterial = material;
        });
        runner.StepFrame();
        std::vector<std::string> shown{material->mainTexture};
        // Starts at 1 because the entry at 0 was taken after the first frame, before any full
        // interval had passed.
        for (size_t k = 1; k < c.shown.size(); ++k) {
            runner.StepSeconds(SpritesSwap::kFrameSeconds);
            shown.push_back(material->mainTexture);
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(Presentation, GlowHidesItselfAfterItsTimeRestartsOnEachEnableAndGoesOutOnDisable) {
    tw::Scene& scene = Load("Panel", [](tw::Scene& s) {
        tw::GameObject* panel = s.CreateObject("Panel");
        // The panel stays inactive while it is built, so the component has its object and time
        // before it is first enabled.
        panel->SetActive(false);
        tw::GameObject* glow = s.CreateObject("Glow", panel);
        glow->SetActive(false);
        auto* a = panel->AddComponent<ObjectActivation>();
        a->_object = glow->handle();
        a->_time = 1.0f;
    });
    tw::GameObject& panel = *scene.RootObjects().front();  // inactive: Find does not see it
    tw::GameObject* glow = panel.FindChild("Glow");
    ASSERT_NE(glow, nullptr);
    panel.SetActive(true);
    EXPECT_TRUE(glow->activeSelf());
    // With a time of 1 s the glow is still on at 0.6 s and out at 1.1 s.
    runner.StepSeconds(0.6);
    EXPECT_TRUE(glow->activeSelf());
    runner.StepSeconds(0.5);
    EXPECT_FALSE(glow->activeSelf());

    panel.SetActive(false);
    panel.SetActive(true);
    // This cycle is cut off at 0.6 s. If its timer lived on, the glow would go out 0.4 s into the
    // next cycle, before the check at 0.7 s.
    runner.StepSeconds(0.6);
    panel.SetActive(false);
    EXPECT_FALSE(glow->activeSelf()) << "disabled before its time, the glow goes out";
    panel.SetActive(true);
    runner.StepSeconds(0.7);
    EXPECT_TRUE(glow->activeSelf()) << "the new cycle runs its full second";
    runner.StepSeconds(0.4);
    EXPECT_FALSE(glow->activeSelf());
}

// The backdrop's trigger and three karts; the middle one carries its collider on a child.
class KartLoop : public Presentation {
  protected:
    // The start points sit at x 10, 20 and 30, and all karts wait at z 50, so a position alone
    // tells which start a kart was sent to or that it never moved.
    void SetUp() override {
        Presentation::SetUp();
        scene = &Load("Menu", [](tw::Scene& s) {
            auto* stop = s.CreateObject("AIStop")->AddComponent<MainmenuAIStop>();
            const glm::vec3 points[3] = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
            tw::Handle<tw::GameObject>* fields[3] = {&stop->car1StartPos, &stop->car2StartPos,
                                                     &stop->car3StartPos};
            for (int i = 0; i < 3; ++i) {
                tw::GameObject* p = s.CreateObject("Start" + std::to_string(i + 1));
                p->transform.localPosition = points[i];
                *fields[i] = p->handle();
            }
            for (const char* name : {"Kart1", "Kart2", "Kart3", "Player"}) {
                tw::GameObject* kart = s.CreateObject(name);
                kart->tag = std::string(name) == "Player" ? "Player" : "Cars";
                kart->transform.localPosition = {0, 0, 50};
                kart->AddComponent<tw::Rigidbody>();
                // Kart2's collider is on a child while its body stays on the parent. The child
                // needs the tag too, since the trigger is handed the collider and not the kart.
                tw::GameObject* holder = std::string(name) == "Kart2" ? s.CreateObject("Shell", kart) : kart;
                holder->tag = kart->tag;
                holder->AddComponent<tw::BoxCollider>();
            }
            // Tagged as a kart but without a Rigidbody, for the case where there is nothing to
            // move.
            s.CreateObject("Loose")->tag = "Cars";
            s.Find("Loose")->AddComponent<tw::BoxCollider>();
        });
        stop = scene->Find("AIStop")->GetComponent<MainmenuAIStop>();
    }
    // Calls the trigger handler directly, with no physics step, so arrivals come in exactly the
    // order the test lists them. The search includes children, which is how Kart2's collider is
    // found.
    void Arrive(const std::string& path) {
        stop->OnTriggerEnter(*scene->Find(path)->GetComponentInChildren<tw::Collider>());
    }
    glm::vec3 At(const std::string& name) { return scene->Find(name)->transform.position(); }

    tw::Scene* scene = nullptr;
    MainmenuAIStop* stop = nullptr;
};

// The player's kart is ignored and does not use up a turn, so Kart1 still gets the first start,
// Kart2 the third and Kart3 the first again. The second start at x 20 is not used.
TEST_F(KartLoop, ArrivingKartsGoBackAlternatelyToTheFirstAndThirdStart) {
    Arrive("Player");
    EXPECT_EQ(At("Player"), glm::vec3(0, 0, 50)) << "other tags pass through";
    EXPECT_EQ(stop->carHitCount, 0);
    Arrive("Kart1");
    Arrive("Kart2");
    Arrive("Kart3");
    EXPECT_EQ(At("Kart1"), glm::vec3(10, 0, 0));
    EXPECT_EQ(At("Kart2"), glm::vec3(30, 0, 0)) << "the body on the collider's parent is moved";
    EXPECT_EQ(At("Kart3"), glm::vec3(10, 0, 0));
    for (const char* k : {"Kart1", "Kart2", "Kart3"})
        EXPECT_FALSE(scene->Find(k)->GetComponent<tw::Rigidbody>()->isKinematic()) << k;
}

TEST_F(KartLoop, AKartWithoutABodyOrAMissingStartPointIsLeftWhereItIs) {
    tw::LogCapture log;
    // A kart without a body is reported and not counted, so the next arrival is still due at the
    // first start.
    Arrive("Loose");
    EXPECT_TRUE(log.ContainsError("no body"));
    EXPECT_EQ(stop->carHitCount, 0);
    // With its start point gone, Kart1 stays at z 50, yet its arrival takes a turn: Kart3 goes to
    // the third start, not the first.
    scene->Destroy(scene->Find("Start1"));
    runner.StepFrame();
    Arrive("Kart1");
    EXPECT_EQ(At("Kart1"), glm::vec3(0, 0, 50));
    EXPECT_TRUE(log.ContainsError("car1StartPos"));
    Arrive("Kart3");
    EXPECT_EQ(At("Kart3"), glm::vec3(30, 0, 0)) << "the alternation goes on";
}

// A full-screen button under a masked one, on a 1280 x 720 screen at the canvas's own scale.
class MaskedButton : public Presentation {
  protected:
    void SetUp() override {
        Presentation::SetUp();
        tw::Device::SetScreenSize(1280, 720);
        // The process id keeps test processes running at the same time from sharing, or deleting,
        // each other's pictures.
        dir = (std::filesystem::temp_directory_path() / ("tw-mask-" + std::to_string(::getpid()))).string();
        RaceOptions::contentDir = dir;
        // Alphas 0, 0.098, 0.102 and 1 across four columns.
        ASSERT_TRUE(WriteAlphaRow(dir + "/sprites", "Mask", {0, 25, 26, 255}));
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        Presentation::TearDown();
    }
    // The full-screen button is created first and the masked image after it, so the image lies on
    // top and Back is hit only where the mask lets the touch through. The captures are copies
    // because the scene manager keeps the builder.
    tw::Scene& Build(const std::string& sprite, glm::vec2 pivot) {
        return Load("Menu", [sprite, pivot](tw::Scene& s) {
            tw::GameObject* canvas = s.CreateObject("Canvas");
            canvas->AddComponent<tw::Canvas>();
            auto* back = s.CreateObject("Back", canvas)->AddComponent<tw::Button>();
            back->Stretch();
            tw::GameObject* o = s.CreateObject("Shaped", canvas);
            auto* image = o->AddComponent<tw::Image>();
            image->sprite = sprite;
            image->raycastTarget = true;
            // Anchored to a single corner, the image is placed by its pivot, which therefore moves
            // with the pivot value: (0.5, 0.5) puts it at (400, 150) and (1, 0) at (600, 100).
            image->anchorMin = image->anchorMax = glm::vec2(0.0f);
            image->pivot = pivot;
            // The rectangle is (200, 100) to (600, 200) whichever the pivot.
            image->anchoredPosition = glm::vec2(200.0f, 100.0f) + pivot * glm::vec2(400.0f, 100.0f);
            image->sizeDelta = {400, 100};
            o->AddComponent<AlphaButtonClickMask>();
        });
    }
    std::string Hit(tw::Scene& scene, glm::vec2 p) {
        tw::Widget* w = tw::UiSystem::HitTest(scene, p);
        return w ? w->gameObject().name : "";
    }
    std::string dir;
};

// Four pixels stretched over 400 units make columns 100 wide, so x 250, 350, 450 and 550 are the
// column centres. Alpha 25 of 255 falls just under a tenth and 26 just over. Changing the pivot
// must not shift which column a point falls in.
TEST_F(MaskedButton, OnlyPixelsAboveOneTenthAlphaTakeTheTouchWhereverThePivotSits) {
    for (glm::vec2 pivot : {glm::vec2(0.0f), glm::vec2(0.5f), glm::vec2(1.0f, 0.0f)}) {
        SCOPED_TRACE(pivot.x);
        tw::Scene& scene = Build("Mask", pivot);
        // The mask reads its picture when it starts, so a frame has to pass before HasPixels can
        // hold.
        runner.StepFrame();
        ASSERT_TRUE(scene.Find("Shaped")->GetComponent<AlphaButtonClickMask>()->HasPixels());
        EXPECT_EQ(Hit(scene, {250, 150}), "Back") << "alpha 0";
        EXPECT_EQ(Hit(scene, {350, 150}), "Back") << "alpha 0.098";
        EXPECT_EQ(Hit(scene, {450, 150}), "Shaped") << "alpha 0.102";
        EXPECT_EQ(Hit(scene, {550, 150}), "Shaped") << "alpha 1";
        EXPECT_EQ(Hit(scene, {650, 150}), "Back") << "outside the rectangle";
    }
}

TEST_F(MaskedButton, WithoutAReadablePictureTheRectangleDecidesAndTheStartSaysSoOnce) {
    for (const char* sprite : {"", "PlainPanel"}) {
        SCOPED_TRACE(sprite);
        // Capturing begins before the scene is built so that the message at the start is caught;
        // three frames then show that it is not repeated.
        tw::LogCapture log;
        tw::Scene& scene = Build(sprite, glm::vec2(0.5f));
        runner.StepFrames(3);
        EXPECT_EQ(log.Count("This script need an Image with a readbale Texture2D to work."), 1);
        // This point lies over the clear first column of the real mask, so a hit here shows that
        // the rectangle alone decides.
        EXPECT_EQ(Hit(scene, {250, 150}), "Shaped");
        EXPECT_EQ(Hit(scene, {650, 150}), "Back");
    }
}

TEST_F(Presentation, DispatcherGuardAddsOneOnlyWhereThereIsNone) {
    for (bool hasOne : {false, true}) {
        SCOPED_TRACE(hasOne);
        tw::Engine::Reset();
        // An existing dispatcher is created before the guard, under another name, so finding an
        // object called EventSystem means that the guard added it. Either way exactly one
        // dispatcher remains.
        tw::Scene& scene = Load("Menu", [hasOne](tw::Scene& s) {
            if (hasOne) s.CreateObject("OwnDispatcher")->AddComponent<tw::EventSystem>();
            s.CreateObject("Guard")->AddComponent<EventSystemChecker>();
        });
        EXPECT_EQ(scene.FindObjectsOfType<tw::EventSystem>(true).size(), 1u);
        tw::GameObject* added = scene.Find("EventSystem");
        EXPECT_EQ(added != nullptr, !hasOne);
        if (added) {
            auto* module = added->GetComponent<tw::StandaloneInputModule>();
            ASSERT_NE(module, nullptr);
            EXPECT_TRUE(module->forceModuleActive);
        }
    }
}

TEST_F(Presentation, DeveloperResetReloadsTheSceneRunningAndAudible) {
    Load("Track", [](tw::Scene& s) { s.CreateObject("Reset")->AddComponent<ForcedReset>(); });
    // The first load is already in the count, so the test compares against it. Time is stopped and
    // audio paused beforehand to show that the reload undoes both.
    const int loads = tw::SceneManager::LoadCount();
    tw::Time::timeScale = 0.0f;
    tw::AudioListener::SetPause(true);
    // The button stays down across the reload, and the new scene's own ForcedReset must not take
    // it for a fresh press, or every frame would load again.
    tw::Input::SetVirtualButton(ForcedReset::kButton, true);
    runner.StepFrames(3);  // held down: one reload only
    EXPECT_EQ(tw::SceneManager::LoadCount(), loads + 1);
    EXPECT_EQ(tw::SceneManager::ActiveSceneName(), "Track");
    EXPECT_EQ(tw::Time::timeScale, 1.0f);
    EXPECT_FALSE(tw::AudioListener::pause());
}

}  // namespace
