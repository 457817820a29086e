/*
 * Turns a text of timed commands into input for the running game. Load reads a file and hands its
 * text to Parse, which checks each line and yields commands sorted by time. BeforeFrame, called
 * with a time that grows, first lifts the keys and taps of the previous call, then passes each
 * command that has come due to Run. Run feeds the input layer, presses buttons in the active
 * scene, or acts on an open ad or consent form. A bad line rejects the whole script, while a
 * command that finds nothing to act on is logged and not tried again.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "frontend/MenuFocus.h"
#include "sdk/ads/AdLayer.h"
#include "sdk/ads/AdOverlay.h"
#include "sdk/ads/Consent.h"

namespace {
// A finger of its own, apart from the window's mouse and real fingers.
constexpr int kTapFinger = 90;

// The parameter is unsigned char because tolower is undefined for negative values, which a plain
// char can hold for bytes above 127.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Presses the first pressable button of one of these names; says whether one was found at all.
enum class Press { Pressed, Covered, Missing };
// The order of names is a priority: a pressable button of an earlier name wins over one of a later
// name. Covered means that nothing was pressed but the scene has a button of at least one of the
// names.
Press PressNamed(const std::vector<std::string>& names) {
    tw::Scene* scene = tw::SceneManager::ActiveScene();
    if (!scene) return Press::Missing;
    const std::vector<tw::Button*> pressable = MenuFocus::Pressable(*scene);
    bool live = false;
    for (const std::string& name : names) {
        for (tw::Button* b : pressable)
            if (b->gameObject().name == name) {
                b->Click();
                // Returning at once keeps it to one press per call, and nothing from the scene or
                // the list is touched after Click has run its effects.
                return Press::Pressed;
            }
        for (tw::Button* b : scene->FindObjectsOfType<tw::Button>())
            if (b->gameObject().name == name) live = true;
    }
    return live ? Press::Covered : Press::Missing;
}
}  // namespace

// Matching ignores case because the name is lowered first, so the table's names must stay lower
// case. Several names may share a code, as "escape" and "back" do.
std::optional<tw::KeyCode> InputScript::KeyFromName(const std::string& name) {
    using tw::KeyCode;
    static const std::pair<const char*, KeyCode> kKeys[] = {
        {"escape", KeyCode::Escape}, {"back", KeyCode::Escape}, {"return", KeyCode::Return},
        {"enter", KeyCode::Return},  {"space", KeyCode::Space}, {"tab", KeyCode::Tab},
        {"left", KeyCode::Left},     {"right", KeyCode::Right}, {"up", KeyCode::Up},
        {"down", KeyCode::Down},     {"w", KeyCode::W},         {"a", KeyCode::A},
        {"s", KeyCode::S},           {"d", KeyCode::D},         {"c", KeyCode::C},
        {"p", KeyCode::P},           {"m", KeyCode::M},         {"backspace", KeyCode::Backspace}};
    const std::string key = Lower(name);
    for (const auto& [n, code] : kKeys)
        if (key == n) return code;
    return std::nullopt;
}

std::optional<InputScript> InputScript::Parse(const std::string& text, std::string& error) {
    InputScript script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number matches what an editor shows.
        ++number;
        // Word splitting already drops a carriage return as white space; removing it here keeps it
        // out of the line quoted in error messages.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty() || w[0][0] == '#') continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why + " (\"" + line + "\")";
            return std::nullopt;
        };
        // Exactly four words are required, so a target cannot contain spaces and a remark after a
        // command is an error.
        if (w.size() != 4 || Lower(w[0]) != "at")
            return fail("expected: at SECONDS click NAME | key KEY | tap X,Y | focus on|off");
        Command c;
        c.line = number;
        const char* first = w[1].data();
        const char* last = first + w[1].size();
        // The whole word must be used up: "13s" stops at the "s" and is refused. from_chars also
        // accepts "inf" and "nan", hence the isfinite test.
        auto [ptr, ec] = std::from_chars(first, last, c.at);
        if (ec != std::errc() || ptr != last || !std::isfinite(c.at) || c.at < 0)
            return fail("bad time \"" + w[1] + "\"");
        const std::string verb = Lower(w[2]);
        if (verb == "click") {
            c.kind = Kind::Click;
            c.target = w[3];
        } else if (verb == "key") {
            c.kind = Kind::Key;
            const auto key = KeyFromName(w[3]);
            if (!key) return fail("unknown key \"" + w[3] + "\"");
            c.key = *key;
        } else if (verb == "tap") {
            // A finger (or the mouse) down and up again at a point of the window, in pixels.
            c.kind = Kind::Tap;
            const size_t comma = w[3].find(',');
            // The -1 start values matter: from_chars leaves its output alone on failure. For ",5"
            // the empty first part ends right at the comma and passes the pointer test, but x is
            // still -1 and fails x >= 0.
            float x = -1.0f, y = -1.0f;
            const char* end = w[3].data() + w[3].size();
            const bool ok = comma != std::string::npos &&
                            std::from_chars(w[3].data(), w[3].data() + comma, x).ptr == w[3].data() + comma &&
                            std::from_chars(w[3].data() + comma + 1, end, y).ptr == end && std::isfinite(x) &&
                            std::isfinite(y) && x >= 0 && y >= 0;
            if (!ok) return fail("tap takes a point X,Y in window pixels");
            c.position = {x, y};
        } else if (verb == "focus") {
            c.kind = Kind::Focus;
            const std::string state = Lower(w[3]);
            if (state != "on" && state != "off") return fail("focus takes on or off");
            c.focus = state == "on";
        } else if (verb == "ad") {
            c.kind = Kind::Ad;
            c.target = Lower(w[3]);
            if (c.target != "skip" && c.target != "close" && c.target != "watch")
                return fail("ad takes skip, close or watch");
        } else if (verb == "consent") {
            c.kind = Kind::Consent;
            c.target = Lower(w[3]);
            if (c.target != "yes" && c.target != "no" && c.target != "dismiss")
                return fail("consent takes yes, no or dismiss");
        } else {
            return fail("unknown command \"" + w[2] + "\"");
        }
        script.commands_.push_back(std::move(c));
    }
    // BeforeFrame stops at the first command not yet due, so the list must be in time order. The
    // stable sort keeps lines with equal times in file order, such as a tap written before a key
    // at 5.
    std::stable_sort(script.commands_.begin(), script.commands_.end(),
                     [](const Command& a, const Command& b) { return a.at < b.at; });
    return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file gives a valid script with no commands, which is finished from the start.
    auto script = Parse(text.str(), error);
    if (!script) error = path + ": " + error;
    return script;
}

// Binding a key again adds to its earlier bindings instead of replacing them; Run tries each one.
void InputScript::BindKey(tw::KeyCode key, std::vector<std::string> buttons) {
    bindings_.emplace_back(key, std::move(buttons));
}

// Releases come before new commands, so a key pressed in two successive calls goes up in between.
// After a long frame, all overdue commands run in this one call. finished() can already be true
// while the last key or tap is still down; one more call lifts it.
void InputScript::BeforeFrame(double now) {
    for (tw::KeyCode key : held_) tw::Input::FeedKey(key, false);
    held_.clear();
    for (glm::vec2 p : touching_) tw::Input::FeedTouch(kTapFinger, tw::TouchPhase::Ended, p);
    touching_.clear();
    while (next_ < commands_.size() && commands_[next_].at <= now + 1e-9) Run(commands_[next_++]);
}

void InputScript::Run(const Command& c) {
    switch (c.kind) {
        case Kind::Click: {
            const Press result = PressNamed({c.target});
            if (result == Press::Missing)
                tw::Log::Error("script line " + std::to_string(c.line) + ": no live button named " +
                               c.target);
            else if (result == Press::Covered)
                tw::Log::Error("script line " + std::to_string(c.line) + ": " + c.target +
                               " cannot be pressed now (covered or not interactable)");
            else
                tw::Log::Info("script: click " + c.target);
            break;
        }
        case Kind::Key:
            tw::Input::FeedKey(c.key, true);
            held_.push_back(c.key);
            // The result is ignored: a key whose buttons are absent or covered is still a valid
            // key press, not a script error.
            for (const auto& [key, buttons] : bindings_)
                if (key == c.key) PressNamed(buttons);
            break;
        case Kind::Focus:
            tw::Engine::SetFocus(c.focus);
            break;
        case Kind::Tap:
            tw::Input::FeedTouch(kTapFinger, tw::TouchPhase::Began, c.position);
            touching_.push_back(c.position);
            tw::Log::Info("script: tap " + std::to_string(static_cast<int>(c.position.x)) + "," +
                          std::to_string(static_cast<int>(c.position.y)));
            break;
        case Kind::Ad: {
            sdk::ads::AdOverlay* ad = sdk::ads::AdLayer::Overlay();
            if (!ad) {
                tw::Log::Error("script line " + std::to_string(c.line) + ": no full-screen ad is up");
                break;
            }
            // "watch" matches neither test, so it leaves the ad alone and only logs the remaining
            // time.
            if (c.target == "skip") ad->Skip();
            if (c.target == "close") ad->Close();
            tw::Log::Info("script: ad " + c.target +
                          (c.target == "watch" ? " (" + std::to_string(ad->remaining) + " s left)" : ""));
            break;
        }
        case Kind::Consent: {
            sdk::ads::ConsentOverlay* form = sdk::ads::ConsentForm::Overlay();
            if (!form) {
                tw::Log::Error("script line " + std::to_string(c.line) + ": no consent form is up");
                break;
            }
            tw::Log::Info("script: consent " + c.target);
            if (c.target == "dismiss")
                form->Dismiss();
            else
                form->Answer(c.target == "yes");
            break;
        }
    }
}
