// The window loop's input: the mouse as finger -1, real fingers numbered as they land, keys that
// stand for on-screen buttons, losing focus (everything held is let go, components hear of it,
// the sound mutes), game controllers plugged in and out with a dead zone, and typing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/DesktopRunner.h"
#include "engine/AudioSource.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/gfx/Window.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Widgets.h"
#include "sdk/ads/Consent.h"

namespace {

using tw::Input;
using tw::KeyCode;

// Keeps each focus notice in the order it arrives, so a test can catch a repeated or missing call
// as well as a wrong value.
class FocusWatcher : public tw::Component {
  public:
    std::vector<bool> heard;
    void OnApplicationFocus(bool hasFocus) override { heard.push_back(hasFocus); }
};

// The screen beneath: answers the back key in its Update, as the main menu does, whenever no
// consent form is up.
class BackKeyWatcher : public tw::Component {
  public:
    int answered = 0;
    void Update() override {
        if (Input::GetKeyDown(KeyCode::Escape) && !sdk::ads::ConsentForm::Overlay()) ++answered;
    }
};

// Feeds hand-built SDL events straight to HandleEvent, without going through SDL's queue, and
// moves the game on only when Frame is called. Tests can therefore tell what an event does at once
// from what has happened after a step. Results are read back from the static Input state, the
// buttons and the recorded clicks.
class Runner : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL reads this variable when its video part starts, so it has to be set before the
        // window is created.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        tw::Engine::Reset();
        tw::Log::SetEchoToStderr(false);
        tw::WindowDesc desc;
        desc.width = 320;
        desc.height = 180;
        desc.offscreen = true;
        desc.vsync = false;
        std::string error;
        window = tw::Window::Create(desc, &error);
        if (!window) GTEST_SKIP() << "no window can be made here: " << error;
        runner = std::make_unique<DesktopRunner>(*window, null);
        tw::SceneManager::Register("Buttons", [this](tw::Scene& s) {
            tw::GameObject* canvas = s.CreateObject("Canvas");
            // The reference size equals the window size asked for, so the offsets below can be
            // read as window pixels.
            canvas->AddComponent<tw::Canvas>()->referenceResolution = {320, 180};
            for (const char* name : {"CameraButton", "PauseButton", "ResumeButton"}) {
                auto* b = s.CreateObject(name, canvas)->AddComponent<tw::Button>();
                b->SetAnchor({0, 0});
                // The map gains its entry only at the end of each pass, so its size is 0, 1, 2
                // here and the offsets are 10, 110 and 210. With a width of 80 that leaves 20
                // between neighbours, and a press lands on one button at most.
                b->anchoredPosition = {10.0f + 100.0f * static_cast<float>(buttons.size()), 10.0f};
                b->sizeDelta = {80, 80};
                const std::string n = name;
                b->AddListener([this, n] { clicks.push_back(n); });
                buttons[n] = b;
            }
            // Starts hidden, so a key bound to both Resume and Pause has to fall through to Pause
            // first.
            buttons["ResumeButton"]->gameObject().SetActive(false);
            field = s.CreateObject("Field", canvas)->AddComponent<tw::InputField>();
            watcher = s.CreateObject("Watcher")->AddComponent<FocusWatcher>();
        });
        tw::SceneManager::LoadSceneNow("Buttons");
    }
    // The runner was built on the window and goes before it. This also runs when SetUp skipped for
    // want of a window, and resetting the empty pointers then does nothing.
    void TearDown() override {
        runner.reset();
        tw::Engine::Reset();
        window.reset();
        tw::Log::SetEchoToStderr(true);
    }

    void Send(SDL_Event e) { runner->HandleEvent(e); }
    // SDL_Event is a union, so the coordinates must be written to the member that belongs to the
    // type: motion for moves, button for presses and releases.
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        Send(e);
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, unlike the mouse's
    // pixels.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Send(e);
    }
    void Key(SDL_Scancode code, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat ? 1 : 0;
        Send(e);
    }
    void Focus(bool on) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window->Id();
        e.window.event = on ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        Send(e);
    }
    void Frame() { runner->Step(1.0f / 60.0f); }
    std::vector<int> FingerIds() {
        std::vector<int> ids;
        for (const tw::Touch& t : Input::touches()) ids.push_back(t.fingerId);
        return ids;
    }

    std::unique_ptr<tw::Window> window;
    tw::NullRenderer null;
    std::unique_ptr<DesktopRunner> runner;
    std::map<std::string, tw::Button*> buttons;
    std::vector<std::string> clicks;
    // Both pointers are filled in by the scene builder and belong to the scene's objects, so they
    // are good only until the engine is reset.
    tw::InputField* field = nullptr;
    FocusWatcher* watcher = nullptr;
};

// The pointer goes down at 50, 50 and comes up at 60, 55, still on the same button, so the release
// counts as a click.
TEST_F(Runner, TheMouseIsAFingerThatPressesAndClicksButtons) {
    EXPECT_EQ(tw::Device::screenWidth(), window->DrawableSize().x) << "the screen is the drawable";
    Mouse(SDL_MOUSEBUTTONDOWN, 50, 50);
    Frame();
    ASSERT_EQ(FingerIds(), std::vector<int>{DesktopRunner::kMouseFinger});
    EXPECT_EQ(Input::GetTouch(0).phase, tw::TouchPhase::Began);
    EXPECT_TRUE(buttons["CameraButton"]->pressed());
    Mouse(SDL_MOUSEMOTION, 60, 55);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, tw::TouchPhase::Moved);
    Mouse(SDL_MOUSEBUTTONUP, 60, 55);
    Frame();
    EXPECT_EQ(clicks, std::vector<std::string>{"CameraButton"});
    EXPECT_FALSE(buttons["CameraButton"]->pressed());
    // Moving with no button held is not a touch.
    Mouse(SDL_MOUSEMOTION, 70, 60);
    Frame();
    Frame();
    EXPECT_TRUE(FingerIds().empty());
}

// Finger 9001 becomes 0 and 42 becomes 1. Lifting 9001 frees 0, which finger 77 then takes, but it
// landed after 42, so the list reads 1, 0: landing order, not number order.
TEST_F(Runner, FingersAreNumberedAsTheyLandAndLosingFocusLetsGoOfEverything) {
    Finger(SDL_FINGERDOWN, 9001, 0.5f, 0.5f);
    Finger(SDL_FINGERDOWN, 42, 0.9f, 0.9f);
    Frame();
    EXPECT_EQ(FingerIds(), (std::vector<int>{0, 1}));
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 0.5f * window->DrawableSize().x);
    Finger(SDL_FINGERUP, 9001, 0.5f, 0.5f);
    // The lift gets a frame of its own, so number 0 is free before the next finger lands.
    Frame();
    Finger(SDL_FINGERDOWN, 77, 0.1f, 0.2f);  // lands on the camera button
    Frame();
    EXPECT_EQ(FingerIds(), (std::vector<int>{1, 0})) << "a new finger takes the lowest free number";
    EXPECT_TRUE(buttons["CameraButton"]->pressed());
    Key(SDL_SCANCODE_W, true);
    Frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    // Something other than full volume, so the last volume check shows that the earlier setting
    // comes back rather than a fixed one.
    tw::AudioListener::SetVolume(0.8f);

    Focus(false);
    Frame();
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    EXPECT_FALSE(buttons["CameraButton"]->pressed());
    Frame();
    EXPECT_TRUE(FingerIds().empty());
    EXPECT_TRUE(clicks.empty()) << "a finger taken away by lost focus is a lift without a click";
    EXPECT_EQ(watcher->heard, std::vector<bool>{false});
    EXPECT_FLOAT_EQ(tw::AudioListener::volume(), 0.0f);
    // No frame follows before the checks: the components are told and the volume is restored while
    // the event itself is handled.
    Focus(true);
    EXPECT_EQ(watcher->heard, (std::vector<bool>{false, true}));
    EXPECT_FLOAT_EQ(tw::AudioListener::volume(), 0.8f);
    // Releases SDL still sends after the focus came back change nothing.
    Finger(SDL_FINGERUP, 77, 0.1f, 0.2f);
    Frame();
    EXPECT_TRUE(FingerIds().empty());
}

TEST_F(Runner, KeysStandForTheButtonsBoundToThem) {
    runner->BindKeyToButtons(KeyCode::C, {"CameraButton"});
    // The order of the names is the order of preference; a button that is hidden or not
    // interactable is passed over for the next one.
    runner->BindKeyToButtons(KeyCode::Escape, {"ResumeButton", "PauseButton"});
    Key(SDL_SCANCODE_C, true);
    Key(SDL_SCANCODE_C, true, true);  // held down: SDL repeats, the button is tapped once
    Key(SDL_SCANCODE_C, false);
    Key(SDL_SCANCODE_ESCAPE, true);
    Frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"CameraButton", "PauseButton"}));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape)) << "the back key still reaches the game";
    Key(SDL_SCANCODE_ESCAPE, false);
    buttons["ResumeButton"]->gameObject().SetActive(true);
    // The click is expected without a frame in between, so bound buttons are clicked from within
    // HandleEvent.
    Key(SDL_SCANCODE_ESCAPE, true);
    EXPECT_EQ(clicks.back(), "ResumeButton") << "the first bound button that is showing";
    buttons["ResumeButton"]->interactable = false;
    Key(SDL_SCANCODE_ESCAPE, false);
    Key(SDL_SCANCODE_ESCAPE, true);
    EXPECT_EQ(clicks.back(), "PauseButton");
}

// The consent form takes every key: nothing bound is pressed under it, and the back key leaves
// the form as its close button does, read in the frame once the screen beneath has seen the form
// still up, so one press is not also the screen's back key.
TEST_F(Runner, UnderTheConsentFormTheBackKeyOnlyDismissesTheForm) {
    runner->BindKeyToButtons(KeyCode::C, {"CameraButton"});
    runner->BindKeyToButtons(KeyCode::Escape, {"ResumeButton", "PauseButton"});
    auto* screen = tw::SceneManager::ActiveScene()->CreateObject("Screen")->AddComponent<BackKeyWatcher>();
    tw::LogCapture log;
    std::make_shared<sdk::ads::ConsentForm>()->Show(nullptr);
    Frame();
    ASSERT_NE(sdk::ads::ConsentForm::Overlay(), nullptr);
    Key(SDL_SCANCODE_C, true);
    Key(SDL_SCANCODE_C, false);
    Key(SDL_SCANCODE_ESCAPE, true);
    EXPECT_NE(sdk::ads::ConsentForm::Overlay(), nullptr) << "the window leaves the back key to the form";
    Frame();
    Key(SDL_SCANCODE_ESCAPE, false);
    EXPECT_EQ(sdk::ads::ConsentForm::Overlay(), nullptr);
    EXPECT_EQ(log.Count("the form was dismissed"), 1);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(screen->answered, 0);
    // With the form gone the next press is the screen's, and its bound button's.
    Key(SDL_SCANCODE_ESCAPE, true);
    Frame();
    EXPECT_EQ(screen->answered, 1);
    EXPECT_EQ(clicks, std::vector<std::string>{"PauseButton"});
}

// With no field focused the A key reaches the game; after the click, text events and editing keys
// go to the field, and Return ends the typing.
TEST_F(Runner, TypingGoesIntoTheFocusedField) {
    Key(SDL_SCANCODE_A, true);
    Frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    field->OnPointerClick({});
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Three bytes but two characters, the second being a two-byte UTF-8 sequence. Removing a
    // single byte would leave broken text instead of "K".
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "K\xc3\xa9");
    Send(e);
    Key(SDL_SCANCODE_BACKSPACE, true);
    EXPECT_EQ(field->text(), "K") << "backspace takes a whole character";
    Key(SDL_SCANCODE_RETURN, true);
    EXPECT_FALSE(field->focused());
}

// The null renderer's frame count stands at 1 through both hidden steps while game time still
// grows, then reaches 2 after the window is shown.
TEST_F(Runner, AHiddenWindowKeepsTheGameGoingWithoutDrawing) {
    Frame();
    const long drawn = null.frames();
    EXPECT_EQ(drawn, 1);
    window->Hide();
    const double before = tw::Time::time;
    Frame();
    Frame();
    EXPECT_EQ(null.frames(), drawn);
    EXPECT_GT(tw::Time::time, before);
    window->Show();
    Frame();
    EXPECT_EQ(null.frames(), drawn + 1) << "drawing picks up again once it is shown";
}

TEST(RunnerDeadZone, SmallPushesAreNothingAndTheRestIsRescaled) {
    struct Case {
        float in, zone, out;
    };
    for (const Case& c :
         {Case{0.1f, 0.2f, 0.0f}, Case{-0.2f, 0.2f, 0.0f}, Case{0.6f, 0.2f, 0.5f}, Case{-1.0f, 0.2f, -1.0f},
          Case{1.5f, 0.2f, 1.0f}, Case{0.5f, 0.0f, 0.5f}, Case{NAN, 0.2f, 0.0f}, Case{0.99f, 2.0f, 0.8f}})
        EXPECT_NEAR(DesktopRunner::ApplyDeadZone(c.in, c.zone), c.out, 1e-4f)
            << c.in << " in zone " << c.zone;
}

// Frame lengths as a fraction of the refresh interval, from a frame's start to the swap's return,
// and what the pacer makes the loop wait for (from the frame's start, in refresh intervals).
TEST(FramePacer, FramesAreHeldToTheDisplaysRateWhetherOrNotTheSwapWaits) {
    struct Case {
        const char* what;
        bool vsync;
        std::vector<double> frames, waits;
    };
    const Case cases[] = {
        {"no vsync: short frames are waited out, long ones go on at once",
         false,
         {0.1, 0.6, 0.99, 1.4},
         {1, 1, 1, 1}},
        {"a swap that waits: nothing more to wait", true, {1.0, 1.0, 2.0, 1.0}, {0, 0, 0, 0}},
        // The first frame may find the display's refresh due at once; that alone proves nothing.
        {"a swap that once came back early", true, {0.2, 1.0, 1.0, 0.3, 1.0}, {1, 0, 0, 1, 0}},
        // An offscreen driver: frames that came back from the swap before a whole interval are
        // waited out, and after a few the swap is not trusted to wait at all.
        {"a swap that says it waits and does not", true, {0.1, 0.8, 0.8, 0.95, 0.1}, {1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        FramePacer pacer(60.0, c.vsync);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const double r = pacer.refreshSeconds();
            const double wait = pacer.FrameSeconds(c.frames[i] * r, true);
            EXPECT_NEAR(wait, c.waits[i] * r, 1e-9) << c.what << ", frame " << i;
        }
    }
    // Paced frames keep to a steady beat: one that woke late from its wait does not push the ones
    // after it back, and one that ran long is followed at once.
    {
        FramePacer beat(60.0, false);
        const double r = beat.refreshSeconds();
        const struct {
            double started, swapped, next;
        } frames[] = {{0.0, 0.1 * r, r},
                      {1.06 * r, 1.2 * r, 2 * r},
                      {2.03 * r, 3.5 * r, 3.5 * r},
                      {3.5 * r, 3.6 * r, 4.5 * r}};
        for (const auto& f : frames)
            EXPECT_NEAR(beat.NextFrameAt(f.started, f.swapped, true), f.next, 1e-9) << f.started / r;
    }
    // Hidden, the game goes on slowly; the display's rate is its own, unless it makes no sense.
    FramePacer pacer(144.0, true);
    EXPECT_DOUBLE_EQ(pacer.FrameSeconds(0.001, false), FramePacer::kHiddenFrameSeconds);
    EXPECT_TRUE(pacer.swapWaits()) << "hidden frames swap nothing";
    EXPECT_DOUBLE_EQ(pacer.refreshSeconds(), 1.0 / 144.0);
    for (const double hz : {0.0, -60.0, 5.0, 100000.0, static_cast<double>(NAN)})
        EXPECT_DOUBLE_EQ(FramePacer(hz, false).refreshSeconds(), 1.0 / 60.0) << hz;
}

TEST_F(Runner, ControllersPlugInAndOutAndSteerPastTheDeadZone) {
    // The offscreen window never has focus, and SDL keeps pads quiet for unfocused windows.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    // SDL refuses the description unless its version field matches.
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) GTEST_SKIP() << "no virtual controllers here: " << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr);
    // Triggers at rest.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    // Virtual values take effect when SDL next updates its joysticks, not when they are set, so
    // frames are stepped after each change before anything is checked.
    Frame();
    Frame();
    EXPECT_EQ(runner->controllerCount(), 1);
    // About 0.09 of full travel, which must come out as exactly 0.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 3000);  // a worn stick resting off centre
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    // The right trigger drives the Vertical axis upwards, while the stick held fully left gives
    // exactly -1 on Horizontal.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1.0f);
    EXPECT_GT(Input::GetAxis("Vertical"), 0.9f);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    Frame();
    Frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::Left)) << "the d-pad is the arrows";
    SDL_JoystickClose(stick);
    // The stick is still fully left when the pad goes, so the last check fails if its final value
    // lingers.
    SDL_JoystickDetachVirtual(index);
    Frame();
    Frame();
    EXPECT_EQ(runner->controllerCount(), 0);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f) << "an unplugged pad steers no more";
}

}  // namespace
