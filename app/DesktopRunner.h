#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Input.h"

union SDL_Event;
struct _SDL_GameController;

namespace tw {
class Window;
class Renderer;
}  // namespace tw

// How long the window's loop waits after a frame. A swap that waits for the display paces the
// frames by itself. Without one (no vsync), or when the swap says it waits and keeps coming back at
// once (an offscreen driver does), the loop waits out the display's refresh interval instead: a
// fast machine should not draw frames nobody sees, burning a phone's battery. A hidden window
// runs slowly.
class FramePacer {
  public:
    static constexpr double kHiddenFrameSeconds = 1.0 / 30.0;
    // A swap that came back before this part of a refresh interval from the frame's start, this
    // many frames in a row, does not wait: one that does comes back a whole interval after the
    // refresh the frame started on.
    static constexpr double kEarly = 0.9;
    static constexpr int kEarlyFramesToDistrust = 3;

    // `refreshHz` is the display's (anything unusable is taken as 60); `vsync` whether the swap
    // says it waits for it.
    FramePacer(double refreshHz, bool vsync);
    // Given how long the frame took from its start to the swap's return, how long a frame should
    // last (0: no longer than it did).
    double FrameSeconds(double sinceStart, bool visible);
    // Given when a frame started and when its swap came back (seconds on one clock), when the next
    // frame starts: the frame's beat plus its length, so that waking late from one wait does not
    // make every frame after it late too; at once when the frame ran past that.
    double NextFrameAt(double started, double swapped, bool visible);
    double refreshSeconds() const { return refresh_; }
    bool swapWaits() const { return swapWaits_; }

  private:
    double refresh_;
    bool swapWaits_;
    int earlyFrames_ = 0;
    double beat_ = -1.0;  // when the frame now running was due to start; below 0 before the first
};

// Runs the game in its window on the real clock. Before each frame it turns SDL's events into the
// engine's input: keys (arrows or WASD, Space, Escape as the back key, F11 for full screen), the
// mouse as finger -1, real fingers (numbered from 0 as they land), and game controllers (plugged in
// and out at any time; the left stick steers, the triggers or A and B drive and brake, the d-pad
// acts as the arrows, Y and Start stand for the keys bound to C and Escape). Keys can stand for
// on-screen buttons. Losing focus releases everything held, tells the components and mutes the
// sound; a hidden or minimised window keeps running without drawing. Device's screen size follows
// the drawable size.
class DesktopRunner {
  public:
    static constexpr int kMouseFinger = -1;

    DesktopRunner(tw::Window& window, tw::Renderer& renderer);
    ~DesktopRunner();
    DesktopRunner(const DesktopRunner&) = delete;
    DesktopRunner& operator=(const DesktopRunner&) = delete;

    // Pressing `key` clicks the first of these buttons that is active and interactable in the
    // running scene, e.g. C -> {"CameraButton"}.
    void BindKeyToButtons(tw::KeyCode key, std::vector<std::string> buttonNames);

    // Runs frames until the window closes, Device::Quit is called, or `stop(framesRun)` holds after
    // a frame. The last frame is left unswapped, so it can still be read back. Frames are paced to
    // the display (see FramePacer), and the renderer is told where each frame's work begins and
    // ends, so that the waiting is not taken for what a frame costs.
    void Run(const std::function<bool(long)>& stop);
    // One frame of `seconds` (events first); false once the game should end.
    bool Step(float seconds);
    void Present();

    // The event handling, reachable for tests.
    void HandleEvent(const SDL_Event& event);
    // Sends this frame's controller state to the input axes.
    void FeedControllers();

    long framesRun() const { return frames_; }
    bool quitRequested() const { return quit_; }
    int controllerCount() const { return static_cast<int>(controllers_.size()); }
    float deadZone = 0.2f;  // of a stick's travel
    float triggerDeadZone = 0.08f;

    // Stick or trigger travel (-1..1) after the dead zone, rescaled so the edge of the zone is 0.
    static float ApplyDeadZone(float value, float zone);

  private:
    struct Pad {
        _SDL_GameController* handle = nullptr;
        float leftX = 0, rightTrigger = 0, leftTrigger = 0;
        bool accelerate = false, brake = false;
        std::vector<tw::KeyCode> keysHeld;  // let go when the pad is unplugged
    };

    void OnKey(const SDL_Event& e, bool down);
    void OnFocus(bool focused);
    void OnControllerButton(const SDL_Event& e, bool down);
    void ClickBound(tw::KeyCode key);
    void TypeText(const char* utf8);
    int FingerId(int64_t sdlFinger, bool allocate);
    glm::vec2 ToPixels(float windowX, float windowY) const;
    void SyncScreenSize();

    tw::Window& window_;
    tw::Renderer& renderer_;
    std::map<tw::KeyCode, std::vector<std::string>> bindings_;
    std::map<int64_t, int> fingers_;
    std::map<int32_t, Pad> controllers_;
    bool mouseDown_ = false;
    bool quit_ = false;
    bool muted_ = false;
    float volumeBeforeMute_ = 1.0f;
    bool vsync_ = false;
    bool textInput_ = false;
    long frames_ = 0;
};
