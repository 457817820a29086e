#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace tw {

enum class KeyCode {
    None,
    Escape,
    Space,
    Return,
    Left,
    Right,
    Up,
    Down,
    W,
    A,
    S,
    D,
    C,
    P,
    M,
    F11,
    F12,
    Tab,
    Backspace,
    R,
    F3,
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0f};       // screen pixels, origin top-left
    glm::vec2 deltaPosition{0.0f};  // movement since the last frame
    // Went down this frame as well: a touch that is Ended here but began in the same frame is a
    // whole tap, which must still press and click.
    bool beganThisFrame = false;
};

// Input as the game reads it. The runners feed events between frames; BeginFrame turns them into
// this frame's state (keys down this frame, held, released; touches with phases).
class Input {
  public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    // "Horizontal" and "Vertical": keys, gamepad stick and virtual values combined, in [-1, 1].
    static float GetAxis(const std::string& name);
    static bool GetButton(const std::string& name);
    static bool GetButtonDown(const std::string& name);

    // Feeding (runners and tests).
    static void FeedKey(KeyCode key, bool down);
    static void FeedTouch(int fingerId, TouchPhase phase, glm::vec2 position);
    static void FeedAxis(const std::string& name, float value);  // gamepad stick, already dead-zoned
    static void SetVirtualButton(const std::string& name, bool pressed);
    static void SetVirtualAxis(const std::string& name, float value);
    static void ReleaseAll();

    static void BeginFrame();
    static void Reset();
};

}  // namespace tw
