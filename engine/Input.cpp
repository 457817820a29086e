/*
 * Collects fed events in queues and turns them into a stable per-frame picture. FeedKey and
 * FeedTouch change only the queued part of the shared state, and BeginFrame moves it into what
 * GetKey and the touch getters read. Axes and GetButton skip the queue and show a new value at
 * once, while GetButtonDown compares two per-frame copies. BeginFrame therefore has to run once
 * per frame, after feeding and before the game reads.
 */
#include "engine/Input.h"
#include "engine/ResetRegistry.h"

#include <algorithm>
#include <array>
#include <map>

namespace tw {
namespace {
constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);

struct State {
    std::array<bool, kKeys> held{};
    std::array<bool, kKeys> down{};
    std::array<bool, kKeys> up{};
    std::array<bool, kKeys> queuedDown{};
    std::array<bool, kKeys> queuedUp{};
    // The latest fed state of each key. It carries over from frame to frame, unlike the queued
    // edges, which BeginFrame clears.
    std::array<bool, kKeys> queuedHeld{};
    std::vector<Touch> touches;
    struct QueuedTouch {
        int id;
        TouchPhase phase;
        glm::vec2 pos;
    };
    std::vector<QueuedTouch> queuedTouches;
    std::map<std::string, float> fedAxes;
    std::map<std::string, float> virtualAxes;
    std::map<std::string, bool> buttons;
    std::map<std::string, bool> buttonsPrev;   // as they were when the previous frame began
    std::map<std::string, bool> buttonsFrame;  // as they were when this frame began
};
State g;

size_t Index(KeyCode k) {
    return static_cast<size_t>(k);
}
float Key(KeyCode k) {
    return g.held[Index(k)] ? 1.0f : 0.0f;
}
}  // namespace

bool Input::GetKey(KeyCode key) {
    return g.held[Index(key)];
}
bool Input::GetKeyDown(KeyCode key) {
    return g.down[Index(key)];
}
bool Input::GetKeyUp(KeyCode key) {
    return g.up[Index(key)];
}

int Input::touchCount() {
    return static_cast<int>(g.touches.size());
}
Touch Input::GetTouch(int index) {
    // An index out of range yields a default Touch, whose phase is Began.
    if (index < 0 || index >= touchCount()) return Touch{};
    return g.touches[static_cast<size_t>(index)];
}
const std::vector<Touch>& Input::touches() {
    return g.touches;
}

float Input::GetAxis(const std::string& name) {
    float v = 0.0f;
    if (name == "Horizontal")
        v = std::max(Key(KeyCode::Right), Key(KeyCode::D)) - std::max(Key(KeyCode::Left), Key(KeyCode::A));
    else if (name == "Vertical")
        v = std::max(Key(KeyCode::Up), Key(KeyCode::W)) - std::max(Key(KeyCode::Down), Key(KeyCode::S));
    // The strongest source wins; values are not added. With no key held, a fed -0.4 beats a
    // virtual 0.3 and the result is -0.4. Opposite keys cancel to 0, which leaves the axis to the
    // other sources. On equal strength the earlier source stays.
    if (auto it = g.fedAxes.find(name); it != g.fedAxes.end() && std::abs(it->second) > std::abs(v))
        v = it->second;
    if (auto it = g.virtualAxes.find(name); it != g.virtualAxes.end() && std::abs(it->second) > std::abs(v))
        v = it->second;
    return std::clamp(v, -1.0f, 1.0f);
}

bool Input::GetButton(const std::string& name) {
    auto it = g.buttons.find(name);
    return it != g.buttons.end() && it->second;
}

bool Input::GetButtonDown(const std::string& name) {
    auto now = g.buttonsFrame.find(name);
    auto prev = g.buttonsPrev.find(name);
    // True for one frame only: pressed in this frame's copy and either missing or released in the
    // previous one.
    return now != g.buttonsFrame.end() && now->second && (prev == g.buttonsPrev.end() || !prev->second);
}

void Input::FeedKey(KeyCode key, bool down) {
    const size_t i = Index(key);
    if (down) {
        // Only a change of state queues an edge, so repeated down events from a held key give a
        // single GetKeyDown.
        if (!g.queuedHeld[i]) g.queuedDown[i] = true;
        g.queuedHeld[i] = true;
    } else {
        if (g.queuedHeld[i]) g.queuedUp[i] = true;
        g.queuedHeld[i] = false;
    }
}

void Input::FeedTouch(int fingerId, TouchPhase phase, glm::vec2 position) {
    g.queuedTouches.push_back({fingerId, phase, position});
}

void Input::FeedAxis(const std::string& name, float value) {
    g.fedAxes[name] = value;
}
void Input::SetVirtualButton(const std::string& name, bool pressed) {
    g.buttons[name] = pressed;
}
void Input::SetVirtualAxis(const std::string& name, float value) {
    g.virtualAxes[name] = value;
}

void Input::ReleaseAll() {
    // Key and touch releases are queued and show after the next BeginFrame, whereas fed axes drop
    // at once. Virtual buttons and axes keep their values.
    for (size_t i = 0; i < kKeys; ++i) FeedKey(static_cast<KeyCode>(i), false);
    for (auto& t : g.touches) FeedTouch(t.fingerId, TouchPhase::Canceled, t.position);
    g.fedAxes.clear();
}

void Input::BeginFrame() {
    // A button pressed between two frames is down in the frame that follows.
    g.buttonsPrev = std::move(g.buttonsFrame);
    g.buttonsFrame = g.buttons;
    for (size_t i = 0; i < kKeys; ++i) {
        g.down[i] = g.queuedDown[i];
        g.up[i] = g.queuedUp[i];
        // A key pressed and released between two frames still counts as held for this one.
        g.held[i] = g.queuedHeld[i] || g.queuedDown[i];
        g.queuedDown[i] = g.queuedUp[i] = false;
    }
    // Lifted touches leave; the rest turn stationary until they move again.
    g.touches.erase(std::remove_if(g.touches.begin(), g.touches.end(),
                                   [](const Touch& t) {
                                       return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                   }),
                    g.touches.end());
    // This runs before the queue is applied, so the phases and deltas set below belong to this
    // frame alone. A touch that ends below stays visible until the next BeginFrame removes it.
    for (auto& t : g.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
        t.beganThisFrame = false;
    }
    for (auto& q : g.queuedTouches) {
        auto it = std::find_if(g.touches.begin(), g.touches.end(),
                               [&](const Touch& t) { return t.fingerId == q.id; });
        // Began for a known finger replaces the old touch. An unknown finger starts a new touch
        // even if its event is Moved, but an end or cancel for one is dropped.
        if (q.phase == TouchPhase::Began || it == g.touches.end()) {
            if (it != g.touches.end()) g.touches.erase(it);
            if (q.phase == TouchPhase::Ended || q.phase == TouchPhase::Canceled) continue;
            g.touches.push_back({q.id, TouchPhase::Began, q.pos, glm::vec2(0.0f), true});
            continue;
        }
        // Several moves in one frame add up: from x 10 to 14 and then 20 gives 4 + 6 = 10.
        it->deltaPosition += q.pos - it->position;
        it->position = q.pos;
        if (q.phase == TouchPhase::Moved) {
            // A touch that began this frame keeps Began even if it also moved, so the game does
            // not miss the start. An end does replace the phase, and beganThisFrame still marks
            // the tap.
            if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        } else {
            it->phase = q.phase;
        }
    }
    g.queuedTouches.clear();
}

void Input::Reset() {
    g = State{};
}

TW_REGISTER_RESET(Input::Reset);

}  // namespace tw
