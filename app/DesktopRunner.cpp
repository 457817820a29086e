/*
 * Turns SDL events into the engine's keys, touches, virtual buttons and axes, and runs the frame
 * loop around them. Run calls Step, which drains the event queue through HandleEvent, feeds the
 * controller axes, settles the renderer and then runs one engine frame; after that Run swaps and
 * sleeps until the moment FramePacer names. Touch, mouse and pad handlers keep their own record of
 * what is held, because SDL reports changes while the release, unplug and focus paths need the
 * current state. Events must be handled before the axes are fed, and the axes before the engine
 * frame, or the game reacts a frame late.
 */
#include "app/DesktopRunner.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/AudioSource.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/gfx/Window.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Widgets.h"
#include "sdk/ads/AdLayer.h"
#include "sdk/ads/AppStateEventNotifier.h"
#include "sdk/ads/Consent.h"

using tw::Input;
using tw::KeyCode;
using tw::TouchPhase;

namespace {

// Scancodes name physical key positions, so W, A, S and D stay in the same place on any keyboard
// layout. None means the key is not the game's, and OnKey drops it.
KeyCode FromScancode(SDL_Scancode s) {
    switch (s) {
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_AC_BACK:
            return KeyCode::Escape;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::Return;
        case SDL_SCANCODE_LEFT:
            return KeyCode::Left;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::Right;
        case SDL_SCANCODE_UP:
            return KeyCode::Up;
        case SDL_SCANCODE_DOWN:
            return KeyCode::Down;
        case SDL_SCANCODE_W:
            return KeyCode::W;
        case SDL_SCANCODE_A:
            return KeyCode::A;
        case SDL_SCANCODE_S:
            return KeyCode::S;
        case SDL_SCANCODE_D:
            return KeyCode::D;
        case SDL_SCANCODE_C:
            return KeyCode::C;
        case SDL_SCANCODE_P:
            return KeyCode::P;
        case SDL_SCANCODE_M:
            return KeyCode::M;
        case SDL_SCANCODE_F11:
            return KeyCode::F11;
        case SDL_SCANCODE_F12:
            return KeyCode::F12;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_R:
            return KeyCode::R;
        case SDL_SCANCODE_F3:
            return KeyCode::F3;
        default:
            return KeyCode::None;
    }
}

// A, B and Y are missing here because OnControllerButton deals with them before it asks for a key.
KeyCode FromPadButton(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return KeyCode::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return KeyCode::Right;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return KeyCode::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return KeyCode::Down;
        case SDL_CONTROLLER_BUTTON_START:
        case SDL_CONTROLLER_BUTTON_BACK:
            return KeyCode::Escape;
        case SDL_CONTROLLER_BUTTON_X:  // put the kart back on the road
            return KeyCode::R;
        default:
            return KeyCode::None;
    }
}

// The raw range is lopsided: -32768 / 32767 is slightly below -1, so the clamp brings full left to
// exactly -1.
float AxisValue(Sint16 raw) {
    return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}

// Looked up afresh on every call, so no pointer to a field outlives its scene. Null when no scene
// runs or nothing active has the focus.
tw::InputField* FocusedField() {
    tw::Scene* scene = tw::SceneManager::ActiveScene();
    if (!scene) return nullptr;
    for (tw::InputField* f : scene->FindObjectsOfType<tw::InputField>())
        if (f->focused() && f->isActiveAndEnabled()) return f;
    return nullptr;
}

// Drops the last whole UTF-8 character.
std::string WithoutLastCharacter(std::string s) {
    // Continuation bytes have the form 10xxxxxx, so bytes are popped until one that is not a
    // continuation has gone. For "é" (C3 A9), A9 is popped and the loop goes on, then C3 is popped
    // and it stops. An empty string stays empty.
    while (!s.empty()) {
        const unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
    return s;
}

}  // namespace

DesktopRunner::DesktopRunner(tw::Window& window, tw::Renderer& renderer)
    : window_(window), renderer_(renderer) {
    // A failure here is logged and no more: keyboard, mouse and touch work without the controller
    // subsystem.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        tw::Log::Error(std::string("Game controllers are unavailable: ") + SDL_GetError());
    // Fingers arrive as finger events; the copies SDL makes of them as mouse clicks would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The other direction too: a mouse click turned into a finger event would arrive a second time
    // beside the kMouseFinger touch.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The result is kept for Run, which tells the pacer whether the swap can be expected to wait.
    vsync_ = window_.SetVsync(true);
    // Brings SDL in line with textInput_, which starts false; Step calls SDL only when that flag
    // changes.
    SDL_StopTextInput();
    SyncScreenSize();
}

DesktopRunner::~DesktopRunner() {
    // The engine holds a plain pointer to the renderer. It is cleared only if it is still ours, so
    // a renderer installed by someone else stays.
    if (tw::Engine::renderer() == &renderer_) tw::Engine::SetRenderer(nullptr);
    for (auto& [id, pad] : controllers_)
        if (pad.handle) SDL_GameControllerClose(pad.handle);
    controllers_.clear();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Binding a key again replaces its earlier list. The order of the names matters: ClickBound tries
// them from first to last.
void DesktopRunner::BindKeyToButtons(KeyCode key, std::vector<std::string> buttonNames) {
    bindings_[key] = std::move(buttonNames);
}

// With a zone of 0.2, a push of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and -0.6 gives -0.5, so there
// is no jump at the edge of the zone. Capping the zone at 0.95 keeps the divisor above zero, and a
// NaN or infinite value counts as no push.
float DesktopRunner::ApplyDeadZone(float value, float zone) {
    if (!std::isfinite(value)) return 0.0f;
    zone = std::clamp(zone, 0.0f, 0.95f);
    const float magnitude = std::abs(value);
    if (magnitude <= zone) return 0.0f;
    return std::copysign(std::min(1.0f, (magnitude - zone) / (1.0f - zone)), value);
}

// SDL gives mouse positions in window units, which on a high-density display are fewer than the
// drawable's pixels; touches are fed in pixels.
glm::vec2 DesktopRunner::ToPixels(float x, float y) const {
    return glm::vec2(x, y) * window_.PixelScale();
}

void DesktopRunner::SyncScreenSize() {
    const glm::ivec2 size = window_.DrawableSize();
    // An empty drawable is ignored and Device keeps its last usable size, so nothing is laid out
    // for zero pixels. An unchanged size is not set again, which lets Step call this every frame.
    if (size.x > 0 && size.y > 0 &&
        (size.x != tw::Device::screenWidth() || size.y != tw::Device::screenHeight()))
        tw::Device::SetScreenSize(size.x, size.y);
}

// Maps SDL's arbitrary finger ids to small numbers. Only a landing finger may allocate one; an
// unknown finger otherwise gets -2, as -1 is the mouse.
int DesktopRunner::FingerId(int64_t sdlFinger, bool allocate) {
    if (auto it = fingers_.find(sdlFinger); it != fingers_.end()) return it->second;
    if (!allocate) return -2;
    int id = 0;
    // Finds the lowest free number: with 0 and 1 in use it tries 0, 1, then leaves at 2 before the
    // increment. When finger 0 lifts, the next to land becomes 0 again.
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (auto& [f, used] : fingers_) taken = taken || used == id;
        if (!taken) break;
    }
    fingers_[sdlFinger] = id;
    return id;
}

void DesktopRunner::ClickBound(KeyCode key) {
    // A full-screen ad or the consent form takes every key; each reads the back key itself, in the
    // frame, once the screen beneath has seen it still up.
    if (sdk::ads::AdLayer::OverlayUp() || sdk::ads::ConsentForm::Overlay()) return;
    auto it = bindings_.find(key);
    tw::Scene* scene = tw::SceneManager::ActiveScene();
    if (it == bindings_.end() || !scene) return;
    // The outer loop goes over the names, so an earlier name wins wherever its object sits in the
    // scene. Hidden, disabled or non-interactable buttons are passed over, not treated as the end
    // of the search.
    for (const std::string& name : it->second) {
        for (const auto& object : scene->Objects()) {
            if (object->IsDestroyed() || object->name != name || !object->activeInHierarchy()) continue;
            tw::Button* button = object->GetComponent<tw::Button>();
            if (!button || !button->isActiveAndEnabled() || !button->interactable) continue;
            button->Click();
            // One press clicks one button. Going on could click a second button that the first
            // click has just made available, and would walk a list the click may have changed.
            return;
        }
    }
}

void DesktopRunner::TypeText(const char* utf8) {
    if (tw::InputField* field = FocusedField()) field->SetText(field->text() + utf8);
}

void DesktopRunner::OnKey(const SDL_Event& e, bool down) {
    // F5 is the developer's scene reset (the "ResetObject" button), no key of the game's.
    if (e.key.keysym.scancode == SDL_SCANCODE_F5) {
        if (!e.key.repeat) Input::SetVirtualButton("ResetObject", down);
        return;
    }
    const KeyCode key = FromScancode(e.key.keysym.scancode);
    if (key == KeyCode::None) return;
    // Auto-repeat from a held key deletes further characters but does nothing else; otherwise
    // holding a bound key would click its button over and over.
    if (down && e.key.repeat) {
        if (key == KeyCode::Backspace)
            if (tw::InputField* field = FocusedField()) field->SetText(WithoutLastCharacter(field->text()));
        return;
    }
    // Fed before the text field gets its say, and for releases as well, so a key pressed before
    // typing began does not stay held.
    Input::FeedKey(key, down);
    if (!down) return;
    // While a field has the focus the press ends here: typing a C does not click the button bound
    // to C, and Escape closes the field without reaching its binding.
    if (tw::InputField* field = FocusedField()) {
        if (key == KeyCode::Backspace) field->SetText(WithoutLastCharacter(field->text()));
        if (key == KeyCode::Return || key == KeyCode::Escape) field->EndEdit();
        return;
    }
    if (key == KeyCode::F11) window_.ToggleFullscreen();
    ClickBound(key);
}

void DesktopRunner::OnFocus(bool focused) {
    if (!focused) {
        // Whatever was held when the window lost focus will never see its release.
        Input::ReleaseAll();
        // A finger still down is unknown from now on, so its later motion is ignored until it
        // lands again.
        fingers_.clear();
        mouseDown_ = false;
        // The flag guards the saved volume. If focus were lost twice in a row at volume 0.8, the
        // second pass would otherwise save 0 and the sound would never come back.
        if (!muted_) {
            volumeBeforeMute_ = tw::AudioListener::volume();
            tw::AudioListener::SetVolume(0.0f);
            muted_ = true;
        }
    } else if (muted_) {
        tw::AudioListener::SetVolume(volumeBeforeMute_);
        muted_ = false;
    }
    tw::Engine::SetFocus(focused);
}

void DesktopRunner::OnControllerButton(const SDL_Event& e, bool down) {
    auto it = controllers_.find(e.cbutton.which);
    if (it == controllers_.end()) return;
    Pad& pad = it->second;
    switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A:
            // Kept on the pad as well as sent as a button, because FeedControllers turns it into
            // full throttle each frame.
            pad.accelerate = down;
            Input::SetVirtualButton("Submit", down);
            return;
        case SDL_CONTROLLER_BUTTON_B:
            pad.brake = down;
            Input::SetVirtualButton("Cancel", down);
            return;
        case SDL_CONTROLLER_BUTTON_Y:
            if (down) ClickBound(KeyCode::C);
            return;
        default:
            break;
    }
    const KeyCode key = FromPadButton(e.cbutton.button);
    if (key == KeyCode::None) return;
    auto& held = pad.keysHeld;
    // Removing the key before adding it keeps it in the list at most once, so an unplugged pad
    // releases it once.
    held.erase(std::remove(held.begin(), held.end(), key), held.end());
    if (down) held.push_back(key);
    Input::FeedKey(key, down);
    if (down) ClickBound(key);
}

void DesktopRunner::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            window_.HandleEvent(e);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) OnFocus(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) OnFocus(false);
            // Minimised or hidden is the background; a mere change of focus is not.
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
                sdk::ads::AppStateEventNotifier::SetWindowVisible(false);
            if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
                sdk::ads::AppStateEventNotifier::SetWindowVisible(true);
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SyncScreenSize();
            break;
        case SDL_KEYDOWN:
            OnKey(e, true);
            break;
        case SDL_KEYUP:
            OnKey(e, false);
            break;
        case SDL_TEXTINPUT:
            TypeText(e.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Clicks that SDL made from touches are refused here as well, since the finger events
            // already carry them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            Input::FeedTouch(kMouseFinger, TouchPhase::Began,
                             ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            Input::FeedTouch(kMouseFinger, TouchPhase::Moved,
                             ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            // A release without a known press, such as one that follows a loss of focus, must not
            // end a touch that was never begun.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                break;
            mouseDown_ = false;
            Input::FeedTouch(kMouseFinger, TouchPhase::Ended,
                             ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions run from 0 to 1 across the window, so they scale straight to
            // pixels: 0.5 on a drawable 1280 wide is 640.
            const glm::vec2 at = glm::vec2(e.tfinger.x, e.tfinger.y) * glm::vec2(window_.DrawableSize());
            const bool down = e.type == SDL_FINGERDOWN;
            const int id = FingerId(e.tfinger.fingerId, down);
            if (id < 0) break;  // a finger that landed before we were watching
            const TouchPhase phase = down                     ? TouchPhase::Began
                                     : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                              : TouchPhase::Moved;
            Input::FeedTouch(id, phase, at);
            // Freed after the touch has been fed, so the Ended phase still goes out under the
            // finger's number.
            if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* handle = SDL_GameControllerOpen(e.cdevice.which);
            if (!handle) break;
            // An added event carries a device index, while all later events carry the instance id;
            // the map is keyed by the latter.
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
            if (controllers_.count(id)) {
                // SDL counts opens of the same controller, so closing here gives back the extra
                // one and leaves the stored handle open.
                SDL_GameControllerClose(handle);
                break;
            }
            controllers_[id].handle = handle;
            const char* name = SDL_GameControllerName(handle);
            tw::Log::Info(std::string("Game controller connected: ") + (name ? name : "unnamed"));
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = controllers_.find(e.cdevice.which);
            if (it == controllers_.end()) break;
            if (it->second.handle) SDL_GameControllerClose(it->second.handle);
            // The unplugged pad will send no releases, so they are sent for it. Its stick and
            // triggers stop counting once the entry is erased.
            for (KeyCode key : it->second.keysHeld) Input::FeedKey(key, false);
            if (it->second.accelerate) Input::SetVirtualButton("Submit", false);
            if (it->second.brake) Input::SetVirtualButton("Cancel", false);
            controllers_.erase(it);
            tw::Log::Info("Game controller disconnected");
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = controllers_.find(e.caxis.which);
            if (it == controllers_.end()) break;
            const float v = AxisValue(e.caxis.value);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) it->second.leftX = v;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) it->second.rightTrigger = std::max(0.0f, v);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) it->second.leftTrigger = std::max(0.0f, v);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
            OnControllerButton(e, true);
            break;
        case SDL_CONTROLLERBUTTONUP:
            OnControllerButton(e, false);
            break;
        default:
            break;
    }
}

void DesktopRunner::FeedControllers() {
    // The strongest push of all pads wins, as if they were one.
    float steer = 0.0f, drive = 0.0f;
    for (const auto& [id, pad] : controllers_) {
        const float s = ApplyDeadZone(pad.leftX, deadZone);
        const float forward =
            std::max(ApplyDeadZone(pad.rightTrigger, triggerDeadZone), pad.accelerate ? 1.0f : 0.0f);
        const float back = std::max(ApplyDeadZone(pad.leftTrigger, triggerDeadZone), pad.brake ? 1.0f : 0.0f);
        if (std::abs(s) > std::abs(steer)) steer = s;
        // Throttle and brake cancel out within a pad before pads are compared: both held full give
        // 0, and a second pad at -0.4 then wins.
        if (std::abs(forward - back) > std::abs(drive)) drive = forward - back;
    }
    // Fed even when both are 0 or no pad is left; otherwise the last push would stay on the axes.
    Input::FeedAxis("Horizontal", steer);
    Input::FeedAxis("Vertical", drive);
}

bool DesktopRunner::Step(float seconds) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    const bool typing = FocusedField() != nullptr;
    if (typing != textInput_) {
        textInput_ = typing;
        typing ? SDL_StartTextInput() : SDL_StopTextInput();
    }
    FeedControllers();
    SyncScreenSize();
    // Hidden or minimised: the game goes on, the drawing waits.
    const bool visible = window_.IsVisible();
    tw::Engine::SetRenderer(visible ? &renderer_ : nullptr);
    tw::Engine::Frame(seconds);
    ++frames_;
    // Checked after the frame, so the frame in which the quit arrived is still run and counted.
    return !quit_ && !tw::Device::quitRequested();
}

void DesktopRunner::Present() {
    window_.SwapBuffers();
}

// A rate of 144 gives an interval of about 6.9 ms; 0, NaN or 1000 falls back to 1/60 s.
FramePacer::FramePacer(double refreshHz, bool vsync) : swapWaits_(vsync) {
    // Displays run from about 24 to a few hundred frames a second; anything else is a driver
    // that does not know.
    refresh_ =
        std::isfinite(refreshHz) && refreshHz >= 20.0 && refreshHz <= 500.0 ? 1.0 / refreshHz : 1.0 / 60.0;
}

double FramePacer::FrameSeconds(double sinceStart, bool visible) {
    if (!visible) return kHiddenFrameSeconds;
    if (!swapWaits_) return refresh_;
    // A swap that waits returns at a refresh, and the next frame starts there, so its swap comes
    // back a whole interval later: early only by chance (the first frame), never several times in
    // a row. An early return is waited out all the same, so the next frame starts about where a
    // refresh would have started it.
    if (!(sinceStart < refresh_ * kEarly)) {
        earlyFrames_ = 0;
        return 0.0;
    }
    // The third early return in a row ends the trust in the swap for this pacer's lifetime; from
    // then on every visible frame gets the refresh interval.
    if (++earlyFrames_ >= kEarlyFramesToDistrust) swapWaits_ = false;
    return refresh_;
}

double FramePacer::NextFrameAt(double started, double swapped, bool visible) {
    // Starts the beat at the first frame, and again if a frame began before it was due.
    if (beat_ < 0.0 || beat_ > started) beat_ = started;
    const double wait = FrameSeconds(swapped - started, visible);
    // Without vsync at 60 Hz, a frame due at 0 makes the next due at 16.7 ms. If that one wakes at
    // 18 ms, the one after is still due at 33.3 ms, not 34.7. When the swap returns past the due
    // time, the beat moves to the swap, so missed frames are not made up in a burst.
    beat_ = wait > 0.0 && beat_ + wait > swapped ? beat_ + wait : swapped;
    return beat_;
}

void DesktopRunner::Run(const std::function<bool(long)>& stop) {
    using Clock = std::chrono::steady_clock;
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_.Handle());
    // Read once, before the loop. An unknown display or rate becomes 0, which the pacer replaces
    // with its default.
    const double refreshHz =
        display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0.0;
    FramePacer pacer(refreshHz, vsync_);
    const auto origin = Clock::now();
    const auto seconds = [origin](Clock::time_point t) {
        return std::chrono::duration<double>(t - origin).count();
    };
    auto last = origin;
    // The first frame has no earlier one to measure, so it is given a nominal length.
    float frameSeconds = 1.0f / 60.0f;
    while (true) {
        const auto started = Clock::now();
        renderer_.BeginFrameWork();
        const bool going = Step(frameSeconds);
        // Leaving before the swap keeps the last picture readable. `stop` is not asked when Step
        // has already ended the game.
        if (!going || (stop && stop(frames_))) break;
        // Drawn to the end before the swap, which may wait for the display.
        renderer_.Finish();
        Present();
        const double next = pacer.NextFrameAt(seconds(started), seconds(Clock::now()), window_.IsVisible());
        std::this_thread::sleep_until(
            origin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(next)));
        const auto now = Clock::now();
        // Measured from wake to wake, so the wait is included and game time keeps up with the real
        // clock. Each Step is thus given the length of the frame before it.
        frameSeconds = std::chrono::duration<float>(now - last).count();
        last = now;
    }
}
