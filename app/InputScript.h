#pragma once
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Input.h"

// Timed input for tests and automation, one command a line, at seconds of real frame time since
// the start:
//   at 13.0 click PlayButton     press the live button of that object name, as a tap would
//   at 20 key Escape             a key pressed for one frame (Escape, Return, Space, Tab, arrows, letters)
//   at 25 focus off              the window loses (or, with "on", regains) focus
//   at 30 ad skip                a full-screen ad on screen: skip to its countdown's end, close it,
//                                or (watch) log how long it still counts down
//   at 2 consent yes             the consent form on screen: give consent, refuse it (no), or
//                                dismiss the form without an answer
// Blank lines and lines starting with '#' are skipped. A click that finds no live button of that
// name, or one that cannot be pressed there, is logged as an error line and the run goes on.
class InputScript {
  public:
    enum class Kind { Click, Key, Focus, Ad, Consent, Tap };
    struct Command {
        double at = 0.0;
        Kind kind = Kind::Click;
        std::string target;  // button name
        tw::KeyCode key = tw::KeyCode::None;
        bool focus = true;
        glm::vec2 position{0.0f};  // a tap's point in window pixels, from the top left
        int line = 0;
    };

    // Parses the text; on the first bad line returns nothing and sets `error` to name it.
    static std::optional<InputScript> Parse(const std::string& text, std::string& error);
    static std::optional<InputScript> Load(const std::string& path, std::string& error);
    static std::optional<tw::KeyCode> KeyFromName(const std::string& name);

    // Before a frame: carries out every command whose time has come (by `now`, real seconds).
    // Keys pressed by the last call are let go first. `clickBound` presses what a key stands for.
    void BeforeFrame(double now);
    // Buttons a key stands for, as the window's key bindings have them.
    void BindKey(tw::KeyCode key, std::vector<std::string> buttons);

    const std::vector<Command>& commands() const { return commands_; }
    bool finished() const { return next_ >= commands_.size(); }

  private:
    void Run(const Command& c);
    std::vector<Command> commands_;
    std::vector<std::pair<tw::KeyCode, std::vector<std::string>>> bindings_;
    std::vector<tw::KeyCode> held_;
    std::vector<glm::vec2> touching_;  // taps that lift in the next frame
    size_t next_ = 0;
};
