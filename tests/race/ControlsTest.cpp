/*
 * Headless tests that drive a race the way a player would: each loads a small fixture track,
 * presses buttons, feeds touches or sets axes, steps simulated frames, then reads the result from
 * GameManager and the scene's objects. Much of the state they touch is process-wide (time scale,
 * input, stored preferences, menu statics), so the fixture resets the engine before and after each
 * test. Order matters: the race starts in its start-lights state, and the tests that need it in
 * play step at least 7.2 seconds first, past the hand-over.
 */
#include <glm/gtc/quaternion.hpp>

#include "engine/Animation.h"
#include "engine/AudioSource.h"
#include "engine/Device.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "race/AnimationStopGas.h"
#include "race/FollowCharacter.h"
#include "race/GUIManager.h"
#include "race/Player.h"
#include "race/PlayerData.h"
#include "race/SetCarSpeedText.h"
#include "tests/race/RaceTestSupport.h"
#include "tracking/CarStats.h"
#include "tracking/CheckPointChecker.h"
#include "vehicle/RaceCamera.h"
#include "vehicle/TouchControlButton.h"

namespace {

class Controls : public ::testing::Test {
  protected:
    void SetUp() override { ResetRaceProcess(); }
    void TearDown() override { tw::Engine::Reset(); }
    // Loads the level on a square track with four checkpoints and six grid places, then steps one
    // frame. The race is still in GameState::Starter when this returns.
    GameManager& Race(int level) {
        GameManager& gm = LoadRace(level, FixtureContent(SquareTrack(4, 6)));
        runner.StepFrame();
        return gm;
    }
    tw::HeadlessRunner runner;
};

// One row of the camera table: the presses are replayed in order on a fresh race, and only the
// view they end in is checked.
struct CameraCase {
    const char* what;
    std::vector<bool> presses;  // the fps argument of each press
    int mode;
    bool near;
};
class CameraViews : public Controls, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(CameraViews, PlainButtonTogglesNearAndFarAndTheFpsButtonReturnsToFar) {
    const CameraCase& c = GetParam();
    GameManager& gm = Race(1);
    // The argument decides the path: {false, true} goes from mode 0 to 1 and back to 0, while a
    // lone {true} leaves mode 0 as it was.
    for (bool fps : c.presses) gm.CameraButton(fps);
    EXPECT_EQ(gm.cameraMode, c.mode) << c.what;
    const tw::RaceCamera& camera = *gm.raceCamera;
    EXPECT_FLOAT_EQ(camera.height, c.near ? 0.45f : 1.4f) << c.what;
    EXPECT_FLOAT_EQ(camera.distance, c.near ? 0.28f : 4.9f) << c.what;
    EXPECT_FLOAT_EQ(camera.rotationDamping, c.near ? 40.0f : 2.0f) << c.what;
    EXPECT_FLOAT_EQ(camera.minimumFov, c.near ? 70.0f : 50.0f) << c.what;
    EXPECT_EQ(camera.mount, c.near ? gm.nearViewMount : gm.farViewMount) << c.what;
    // glm::angle gives the size of the turn in radians, not its axis; 0.27925268 is 16 degrees.
    const float pitch = glm::angle(gm.cameraTiltPivot->transform.localRotation);
    EXPECT_NEAR(pitch, c.near ? 0.27925268f : 0.0f, 1e-5f) << c.what;
    // Odd-numbered camera objects belong to the near view and even ones to the far view, so eight
    // of the sixteen are on at a time. In the far view Camera3 gives true == false, expected off,
    // and Camera4 gives false == false, expected on.
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ(gm.CameraObject(i)->activeSelf(), (i % 2 != 0) == c.near) << c.what << " Camera" << i;
}

// The row without presses pins the view a race starts in; the others are measured from it.
INSTANTIATE_TEST_SUITE_P(Presses, CameraViews,
                         ::testing::Values(CameraCase{"no press", {}, 0, false},
                                           CameraCase{"first press", {false}, 1, true},
                                           CameraCase{"second press", {false, false}, 0, false},
                                           CameraCase{"third press", {false, false, false}, 1, true},
                                           CameraCase{"fps from near", {false, true}, 0, false},
                                           CameraCase{"fps from far", {true}, 0, false}));

TEST_F(Controls, LapCounterFollowsThePlayersLapsOnly) {
    GameManager& gm = Race(12);  // three laps
    EXPECT_EQ(gm.lapsCountText->text, "1/3");
    // The last checkpoint lies on the start line, so its checker is the one that completes a lap.
    auto* lapLine = gm.positionCheckPoints.back()->GetComponent<CheckPointChecker>();
    // Completes a lap for one kart without driving it: the kart is marked as having reached the
    // last checkpoint, then the lap line's trigger handler is called directly with the kart's
    // collider. It stops at the first kart that matches.
    auto completeLap = [&](bool player) {
        for (auto& entry : *gm.allCars) {
            // Skips karts of the wrong kind: with player true everything not named "You" is passed
            // over, with false the player is.
            if ((entry->stats()->carName == "You") != player) continue;
            entry->triggeredCheckPoint = static_cast<int>(gm.positionCheckPoints.size()) - 1;
            lapLine->OnTriggerEnter(*entry->GetComponent<tw::BoxCollider>());
            return;
        }
    };
    completeLap(true);
    EXPECT_EQ(gm.lapsCountText->text, "2/3");
    completeLap(false);
    completeLap(false);  // a computer kart a lap ahead of the player
    EXPECT_EQ(gm.lapsCountText->text, "2/3");
}

TEST_F(Controls, PickupNoticeGoesTwoSecondsAfterTheFirstOfQuickPickups) {
    GameManager& gm = Race(1);
    gm.AddTimerAnim();
    EXPECT_TRUE(gm.timeAddedText->activeSelf());
    // The second pickup comes at 1.0 s and the first check at 2.05 s. The notice is gone by then,
    // so the second pickup did not restart the two seconds; had it done so, the notice would stay
    // until 3.0 s.
    runner.StepSeconds(1.0);
    gm.AddTimerAnim();
    runner.StepSeconds(1.05);
    EXPECT_FALSE(gm.timeAddedText->activeSelf());
    // Now at 3.05 s, past the end of the second pickup's own two seconds, so a late timer that
    // showed the notice again would be caught.
    runner.StepSeconds(1.0);
    EXPECT_FALSE(gm.timeAddedText->activeSelf());
}

TEST_F(Controls, PauseStopsGameTimeAndSoundAndResumeRestoresBoth) {
    // A scene holding a sound manager and two audio sources. The second source is handed over as
    // oneShotClips, which keeps it apart from the music whose volume is read below.
    tw::SceneManager::Register("Boot", [](tw::Scene& scene) {
        tw::GameObject* sound = scene.CreateObject("Sound");
        sound->AddComponent<tw::AudioSource>();
        auto* effects = sound->AddComponent<tw::AudioSource>();
        sound->AddComponent<SoundsManager>()->oneShotClips = effects->HandleAs<tw::AudioSource>();
    });
    // Loaded ahead of the race, so the sound manager already exists when the race scene comes up.
    tw::SceneManager::LoadSceneNow("Boot");
    GameManager& gm = Race(1);
    EXPECT_FLOAT_EQ(SoundsManager::instance->backgroundMusic->volume(), 0.25f);
    runner.StepSeconds(8.0);
    gm.PauseButton();
    EXPECT_EQ(gm.gameState, GameState::GamePause);
    EXPECT_EQ(tw::Time::timeScale, 0.0f);
    EXPECT_TRUE(tw::AudioListener::pause());
    EXPECT_FALSE(gm.lightParentObj->activeSelf());
    gm.ResumeButton();
    EXPECT_EQ(gm.gameState, GameState::GamePlay);
    EXPECT_EQ(tw::Time::timeScale, 1.0f);
    EXPECT_FALSE(tw::AudioListener::pause());
    runner.StepSeconds(0.5);
    EXPECT_FALSE(gm.lightParentObj->activeSelf());  // paused after the hand-over: gone for good
}

TEST_F(Controls, MinimapIsDrawnOnlyWhileTheRaceIsInPlay) {
    // Fixes the numbers below: a fifth of the width is 200 and 38 % of the height is 190, so the
    // side is 190. The corner is at 3 % of the width, 30, and 27 % of the height, 135.
    tw::Device::SetScreenSize(1000, 500);
    GameManager& gm = Race(1);
    EXPECT_TRUE(tw::Gui::Commands().empty());  // before the hand-over the race is not yet in play
    runner.StepSeconds(7.2);
    ASSERT_EQ(tw::Gui::Commands().size(), 1u);
    const tw::Rect r = tw::Gui::Commands()[0].rect;
    EXPECT_FLOAT_EQ(r.x, 30.0f);
    EXPECT_FLOAT_EQ(r.y, 135.0f);
    EXPECT_FLOAT_EQ(r.width, 190.0f);
    EXPECT_FLOAT_EQ(r.height, 190.0f);
    EXPECT_EQ(tw::Gui::Commands()[0].texture, "MiniMap");
    gm.PauseButton();
    // A fresh frame has to run before the list is read again, so that it holds what was drawn
    // while paused.
    runner.StepFrame();
    EXPECT_TRUE(tw::Gui::Commands().empty());
}

// The map is a square at its corner of the area a fifth of the screen wide and 38 % high, however
// the window is shaped: the narrower side of that area gives its size.
TEST(MinimapShape, IsTheLargestSquareInItsAreaAtAnyWindowShape) {
    struct Case {
        float w, h, x, y, side;
    };
    // The corner follows the same shares at each size: for 1280 by 720, 3 % of the width is 38.4
    // and 27 % of the height is 194.4, and the side is the smaller of 256 and 273.6.
    const Case cases[] = {
        {1280, 720, 38.4f, 194.4f, 256.0f},   // wide: the width limits
        {2340, 1080, 70.2f, 291.6f, 410.4f},  // wider still: the height limits
        {720, 1280, 21.6f, 345.6f, 144.0f},   // upright phone
        {405, 720, 12.15f, 194.4f, 81.0f},   {1280, 400, 38.4f, 108.0f, 152.0f},
    };
    for (const Case& c : cases) {
        const tw::Rect r = GUIManager::MiniMapRect(c.w, c.h);
        // A tolerance is needed because shares such as 0.27 have no exact float value.
        EXPECT_NEAR(r.x, c.x, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(r.y, c.y, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(r.width, c.side, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(r.height, c.side, 0.01f) << c.w << "x" << c.h;
    }
}

// The steps of LoadRace are spelled out here because the flag names must be on the published menu,
// and the profile stored, before the scene loads; LoadRace publishes the menu itself.
TEST_F(Controls, SpeedReadoutShowsTheStoredNameAndFlag) {
    MainmenuHandler& menu = MainmenuHandler::Publish(1);
    // Three names, so the stored index 2 picks the last one, "flag_2".
    menu.FlagsSPrites = {"flag_0", "flag_1", "flag_2"};
    tw::PlayerPrefs::SetString(PrefKeys::Username, "Rani");
    tw::PlayerPrefs::SetInt(PrefKeys::Flags, 2);
    RegisterGamePlayScene(FixtureContent(SquareTrack(4, 6)));
    MainmenuHandler::levelSelected = 1;
    tw::SceneManager::LoadSceneNow("GamePlay");
    // Passing true also finds objects that are not active yet; the readout is still asleep at this
    // point.
    auto* speed = tw::SceneManager::ActiveScene()->FindObjectOfType<SetCarSpeedText>(true);
    ASSERT_NE(speed, nullptr);
    runner.StepSeconds(7.2);  // the readout wakes with the race display at the hand-over
    EXPECT_EQ(speed->Username->text, "Rani");
    EXPECT_FLOAT_EQ(speed->Username->characterSize, 0.24f);
    EXPECT_EQ(speed->PlayerFlag->sprite, "flag_2");
    // The two speed texts are compared with each other, since the speed itself is not what this
    // test fixes.
    EXPECT_EQ(speed->CarSpeed1->text, speed->carSpeed->text);
}

// Relies on the reset in SetUp: a Username left over from another test would replace "Player".
TEST_F(Controls, SpeedReadoutKeepsTheDefaultNameWithoutAStoredOne) {
    GameManager& gm = Race(1);
    runner.StepSeconds(7.2);
    // No argument is needed here, as the readout is already active after the hand-over.
    auto* speed = gm.gameObject().scene().FindObjectOfType<SetCarSpeedText>();
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->Username->text, "Player");
}

TEST_F(Controls, FollowerKeepsItsHeightAndTiltAndTakesTheTargetsPlaceAndHeading) {
    Race(1);
    tw::Scene& scene = *tw::SceneManager::ActiveScene();
    tw::GameObject* target = scene.CreateObject("Target");
    target->transform.localPosition = glm::vec3(10.0f, 5.0f, 20.0f);
    target->transform.localRotation = tw::Transform::YawRotation(90.0f);
    tw::GameObject* follower = scene.CreateObject("Follower");
    // The starting height of 120 must survive while x and z are taken from the target, whose own
    // height of 5 must not leak in.
    follower->transform.localPosition = glm::vec3(0.0f, 120.0f, 0.0f);
    // A quarter turn about x points the view straight down, the tilt that has to be kept.
    follower->transform.localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    follower->AddComponent<FollowCharacter>()->MainTarget = target->handle();
    runner.StepFrame();
    const glm::vec3 p = follower->transform.position();
    EXPECT_FLOAT_EQ(p.x, 10.0f);
    EXPECT_FLOAT_EQ(p.y, 120.0f);
    EXPECT_FLOAT_EQ(p.z, 20.0f);
    // Looking straight down, with the target's heading: screen-up points where the target drives.
    const glm::vec3 down = follower->transform.forward();
    const glm::vec3 up = follower->transform.up();
    EXPECT_NEAR(down.y, -1.0f, 1e-5f);
    EXPECT_NEAR(up.x, 1.0f, 1e-5f);
    // Frame after frame, as the target turns, the view keeps its heading and never drifts.
    for (float yaw : {200.0f, 10.0f, 300.0f, 300.0f, 135.0f}) {
        // The yaw of 300 comes twice to cover a target that stands still: a follower that added
        // the heading each frame instead of setting it would turn on.
        target->transform.localRotation = tw::Transform::YawRotation(yaw);
        runner.StepFrame();
        const glm::vec3 u = follower->transform.up();
        // For a view straight down, up is (sin yaw, 0, cos yaw): at 300 degrees about (-0.87, 0,
        // 0.5).
        EXPECT_NEAR(u.x, std::sin(glm::radians(yaw)), 1e-4f) << yaw;
        EXPECT_NEAR(u.z, std::cos(glm::radians(yaw)), 1e-4f) << yaw;
        EXPECT_NEAR(follower->transform.forward().y, -1.0f, 1e-4f) << yaw;
    }
}

TEST_F(Controls, GasHintStopsForGoodOnTheFirstPress) {
    GameManager& gm = Race(1);
    runner.StepSeconds(7.2);
    tw::GameObject* gas = gm.uiGameplay->FindDescendant("GasButton");
    ASSERT_NE(gas, nullptr);
    auto* hint = gas->GetComponent<tw::Animation>();
    EXPECT_TRUE(hint->isPlaying());
    // A frame without a press, to show that time alone does not end the hint.
    runner.StepFrame();
    EXPECT_TRUE(hint->isPlaying());
    // The handler is called directly, so the position plays no part; the hint is checked after the
    // next frame.
    gas->GetComponent<tw::TouchControlButton>()->OnPointerDown({1, {0, 0}});
    runner.StepFrame();
    EXPECT_FALSE(hint->isPlaying());
    EXPECT_FALSE(gas->GetComponent<AnimationStopGas>()->enabled());
}

TEST_F(Controls, KeyboardMoverTurnsAndDrivesAlongItsOwnHeading) {
    Race(1);
    tw::GameObject* mover = tw::SceneManager::ActiveScene()->CreateObject("Mover");
    mover->AddComponent<Player>();
    tw::Input::SetVirtualAxis("Horizontal", 1.0f);
    // A runner of its own with quarter-second frames, a step that floats hold exactly. Six frames
    // make 1.5 s, a quarter turn at 60 degrees a second; four make 1 s, 10 m at 10 m/s.
    tw::HeadlessRunner steady(0.25f);
    steady.StepFrames(6);  // 90 degrees: now facing +x
    // The turn axis keeps its value until set again, so it must be zeroed before driving or the
    // path would curve.
    tw::Input::SetVirtualAxis("Horizontal", 0.0f);
    tw::Input::SetVirtualAxis("Vertical", 1.0f);
    steady.StepFrames(4);  // 10 m
    EXPECT_NEAR(mover->transform.yawDegrees(), 90.0f, 1e-3f);
    EXPECT_NEAR(mover->transform.position().x, 10.0f, 1e-3f);
    EXPECT_NEAR(mover->transform.position().z, 0.0f, 1e-3f);
}

}  // namespace

namespace {

// Finds the first object in scene order with this name and a Button on it, or null. Namesakes
// without a Button are passed over. When `under` is given it must be the direct parent; deeper
// descendants do not match.
tw::Button* ButtonNamed(GameManager& gm, const std::string& name, tw::GameObject* under = nullptr) {
    for (const auto& o : gm.gameObject().scene().Objects())
        if (o->name == name && (!under || o->parent() == under))
            if (auto* b = o->GetComponent<tw::Button>()) return b;
    return nullptr;
}

// Press and lift go in separate frames, so the UI sees a touch begin before it ends. Each tap
// therefore moves the race on by two frames.
void Tap(tw::HeadlessRunner& runner, glm::vec2 at) {
    tw::Input::FeedTouch(3, tw::TouchPhase::Began, at);
    runner.StepFrame();
    tw::Input::FeedTouch(3, tw::TouchPhase::Ended, at);
    runner.StepFrame();
}

}  // namespace

TEST_F(Controls, AfterAFailedRaceTheButtonsUnderThePanelAndPauseAndResumeChangeNothing) {
    GameManager& gm = Race(1);
    runner.StepSeconds(8.0);
    tw::Button* pause = ButtonNamed(gm, "PauseButton");
    ASSERT_NE(pause, nullptr);
    const glm::vec2 pauseAt = pause->ScreenRect().center();
    gm.LevelFailed();
    ASSERT_TRUE(gm.failePanel->activeSelf());
    // A precondition: if the button were already hidden, the tap below would prove nothing about
    // the panel covering it.
    ASSERT_TRUE(pause->isActiveAndEnabled()) << "the race display is still up under the fail panel";

    Tap(runner, pauseAt);  // where the pause button sits, under the panel
    EXPECT_EQ(gm.gameState, GameState::GameLose);
    tw::Button* camera = ButtonNamed(gm, "CameraButton");
    ASSERT_NE(camera, nullptr);
    Tap(runner, camera->ScreenRect().center());
    EXPECT_EQ(gm.cameraMode, 0) << "a button under the panel never hears the tap";
    EXPECT_FALSE(gm.pausePannel->activeSelf());
    // The window's back key clicks the first showing of the resume and pause buttons: the
    // pause button under the panel, which does nothing now; nor does resume.
    pause->Click();
    // Called directly, past any covering panel, so it is the race's own state that must refuse it.
    // Had it acted, the time scale would be back at 1.
    gm.ResumeButton();
    EXPECT_EQ(gm.gameState, GameState::GameLose);
    EXPECT_EQ(tw::Time::timeScale, 0.0f);
    EXPECT_FALSE(gm.pausePannel->activeSelf());
    EXPECT_TRUE(gm.failePanel->activeSelf());
}

TEST_F(Controls, PauseAndResumeActOnlyWhileTheRaceIsStartingRunningOrPaused) {
    GameManager& gm = Race(1);
    gm.ResumeButton();  // nothing to resume during the start lights
    EXPECT_EQ(gm.gameState, GameState::Starter);
    gm.PauseButton();
    EXPECT_EQ(gm.gameState, GameState::GamePause) << "the start lights can be paused";
    // Returns to the start lights, and the 8 seconds that follow carry the race into play, so a
    // pause there does not stop the start from finishing.
    gm.ResumeButton();
    runner.StepSeconds(8.0);
    ASSERT_EQ(gm.gameState, GameState::GamePlay);
    gm.GameWin();
    gm.PauseButton();
    EXPECT_EQ(gm.gameState, GameState::GameWin) << "a finished race cannot be paused";
    EXPECT_FALSE(gm.pausePannel->activeSelf());
}

TEST_F(Controls, AShownPanelTakesTheTapsThatLandOnIt) {
    GameManager& gm = Race(1);
    runner.StepSeconds(8.0);
    tw::Button* pause = ButtonNamed(gm, "PauseButton");
    ASSERT_NE(pause, nullptr);
    // The same point is tapped twice: the first tap reaches the button, the second meets the panel
    // that the first one opened.
    const glm::vec2 pauseAt = pause->ScreenRect().center();
    Tap(runner, pauseAt);
    ASSERT_EQ(gm.gameState, GameState::GamePause) << "a tap on the button itself pauses";
    // The pause panel covers the race display now: its buttons take no taps.
    Tap(runner, pauseAt);
    EXPECT_EQ(gm.gameState, GameState::GamePause);
    Tap(runner, ButtonNamed(gm, "CameraButton")->ScreenRect().center());
    EXPECT_EQ(gm.cameraMode, 0);
    // The parent is given so that only a button sitting directly on the pause panel can match.
    tw::Button* resume = ButtonNamed(gm, "ResumeButton", gm.pausePannel.get());
    ASSERT_NE(resume, nullptr);
    // Game time stands still while paused, yet frames are still stepped, so taps must work without
    // it.
    Tap(runner, resume->ScreenRect().center());
    EXPECT_EQ(gm.gameState, GameState::GamePlay) << "the panel's own buttons still work";
}

TEST_F(Controls, ARaceHandedOverWhileTheWindowIsInTheBackgroundStartsPaused) {
    GameManager& gm = Race(1);
    runner.StepSeconds(3.0);
    tw::Engine::SetFocus(false);  // during the start lights: nothing to pause yet
    EXPECT_EQ(gm.gameState, GameState::Starter);
    // 3.0 + 4.5 = 7.5 s, just past the hand-over, which therefore happens while the window has no
    // focus.
    runner.StepSeconds(4.5);
    EXPECT_EQ(gm.gameState, GameState::GamePause);
    EXPECT_EQ(tw::Time::timeScale, 0.0f);
    EXPECT_TRUE(gm.pausePannel->activeSelf());
    tw::Engine::SetFocus(true);
    EXPECT_EQ(gm.gameState, GameState::GamePause) << "it waits for the player to resume";
    gm.ResumeButton();
    EXPECT_EQ(gm.gameState, GameState::GamePlay);
}
