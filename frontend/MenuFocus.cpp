/*
 * Moves a button focus by keys and draws the frame round it. Update gathers the pressable buttons,
 * keeps the focus while it is still among them or places it afresh, then lets a key move or press
 * it. LateUpdate lays eight strips, built by Start, round the focused button and notes for the
 * next Update whether a text field has the keys. A touch hides the frame through a shared flag,
 * and the next key taken clears that flag without acting.
 */
#include "frontend/MenuFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/ui/UiSystem.h"

namespace {
bool Within(const tw::GameObject& o, const tw::GameObject& ancestor) {
    return &o == &ancestor || o.IsDescendantOf(&ancestor);
}

// The search starts at the button's parent and takes the nearest enclosing list that is active and
// enabled.
tw::ScrollRect* ScrollOf(const tw::Button& b) {
    for (tw::GameObject* o = b.gameObject().parent(); o; o = o->parent())
        if (auto* s = o->GetComponent<tw::ScrollRect>(); s && s->isActiveAndEnabled()) return s;
    return nullptr;
}

// What a tap at the middle of the widget would reach is the widget itself (or something on it).
bool OnTop(tw::Scene& scene, const tw::Widget& w) {
    const tw::Widget* hit = tw::UiSystem::HitTest(scene, w.ScreenRect().center());
    return hit && Within(hit->gameObject(), w.gameObject());
}

bool Typing(tw::Scene& scene) {
    for (tw::InputField* f : scene.FindObjectsOfType<tw::InputField>())
        if (f->focused() && f->isActiveAndEnabled()) return true;
    return false;
}
}  // namespace

std::vector<tw::Button*> MenuFocus::Pressable(tw::Scene& scene) {
    std::vector<tw::Button*> out;
    for (tw::Button* b : scene.FindObjectsOfType<tw::Button>()) {
        if (!b->isActiveAndEnabled() || !b->interactable) continue;
        const tw::Rect r = b->ScreenRect();
        if (r.width <= 0 || r.height <= 0) continue;
        if (tw::ScrollRect* scroll = ScrollOf(*b)) {
            // Through the list itself: an item scrolled out of view is not covered by what lies
            // over the list (a loading screen), since nothing is drawn where it sits.
            if (OnTop(scene, *scroll)) out.push_back(b);
        } else if (OnTop(scene, *b)) {
            out.push_back(b);
        }
    }
    return out;
}

// Splits the way to each candidate into a part along the direction and a part across it, so the
// direction must have unit length. Going right, a button 200 ahead scores 200, while one 100 ahead
// and 60 to the side scores 100 + 60 * 2.5 = 250 and loses. On equal scores the earlier candidate
// stays.
tw::Button* MenuFocus::Neighbour(const std::vector<tw::Button*>& candidates, const tw::Button* from,
                                 glm::vec2 direction) {
    if (!from) return nullptr;
    const glm::vec2 origin = from->ScreenRect().center();
    tw::Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (tw::Button* c : candidates) {
        if (c == from) continue;
        const glm::vec2 d = c->ScreenRect().center() - origin;
        const float along = glm::dot(d, direction);
        // Drops buttons behind the origin or no more than one pixel ahead, so Up and Down do not
        // land on a button in the same row.
        if (along <= 1.0f) continue;
        const float across = std::abs(d.x * direction.y - d.y * direction.x);
        // Straight ahead wins over nearer but far off to the side.
        const float score = along + across * 2.5f;
        if (score < bestScore) {
            bestScore = score;
            best = c;
        }
    }
    return best;
}

MenuFocus* MenuFocus::AddTo(tw::Scene& scene, std::vector<std::string> preferred,
                            std::vector<std::string> activeWith) {
    tw::GameObject* canvas = scene.CreateObject("FocusCanvas");
    // Over every other canvas, the ads' and the consent form's included: the frame is seen
    // round whichever button has the focus.
    canvas->AddComponent<tw::Canvas>()->sortingOrder = kFocusSortingOrder;
    auto* focus = scene.CreateObject("MenuFocus", canvas)->AddComponent<MenuFocus>();
    focus->preferred = std::move(preferred);
    focus->activeWith = std::move(activeWith);
    return focus;
}

void MenuFocus::Start() {
    // Four bright edges, each over a dark one a little wider, so the frame shows on a white card
    // as well as on the dark menus.
    for (int i = 0; i < 8; ++i) {
        // Strips 0 to 3 are the dark rim and 4 to 7 the bright frame, an order LateUpdate indexes
        // by; i = 5 gives "FocusEdge2".
        tw::GameObject* o = gameObject().scene().CreateObject(
            (i < 4 ? "FocusRim" : "FocusEdge") + std::to_string(i % 4 + 1), &gameObject());
        auto* edge = o->AddComponent<tw::Image>();
        edge->SetAnchor({0.0f, 0.0f});
        edge->color = i < 4 ? rimColour : frameColour;
        o->SetActive(false);
        edges_.push_back(edge->HandleAs<tw::Image>());
    }
}

bool MenuFocus::Working() const {
    if (activeWith.empty()) return true;
    for (const std::string& name : activeWith)
        if (gameObject().scene().Find(name)) return true;
    return false;
}

tw::Button* MenuFocus::PickDefault(const std::vector<tw::Button*>& candidates) const {
    for (const std::string& name : preferred)
        for (tw::Button* b : candidates)
            if (b->gameObject().name == name && b->takesFirstFocus) return b;
    // Else the one nearest the top left.
    tw::Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (tw::Button* b : candidates) {
        if (!b->takesFirstFocus) continue;
        const glm::vec2 c = b->ScreenRect().center();
        // Height weighs four times as much as sideways distance: a button at (600, 100) scores
        // 1000 and beats one at (100, 300) with 1300.
        const float score = c.y * 4.0f + c.x;
        if (score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    return best;
}

void MenuFocus::Focus(tw::Button* button) {
    focused_ = button ? button->HandleAs<tw::Button>() : tw::Handle<tw::Button>();
    if (button) ScrollIntoView(*button);
}

// Shifts the list's content sideways to bring the button to the middle of the view, unless it is
// already wholly inside across the width.
void MenuFocus::ScrollIntoView(tw::Button& button) {
    tw::ScrollRect* scroll = ScrollOf(button);
    tw::Widget* content = scroll ? scroll->content.get() : nullptr;
    tw::Canvas* canvas = scroll ? scroll->canvas() : nullptr;
    if (!content || !canvas || !scroll->horizontal) return;
    const tw::Rect view = scroll->ScreenRect();
    const tw::Rect r = button.ScreenRect();
    if (r.x >= view.x && r.x + r.width <= view.x + view.width) return;
    // Screen pixels become canvas units here: with the view centred at 640, the button at 1240 and
    // a scale of 2, the content moves by -300. The lower bound avoids dividing by zero.
    content->anchoredPosition.x += (view.center().x - r.center().x) / std::max(0.01f, canvas->ScaleFactor());
}

// The strips are switched together, so the first answers for the rest; before Start there are
// none.
bool MenuFocus::frameShown() const {
    return !edges_.empty() && edges_[0] && edges_[0]->gameObject().activeSelf();
}

void MenuFocus::Update() {
    if (!Working()) {
        // With no focus LateUpdate hides the frame, and a fresh default is picked once the focus
        // works again.
        focused_.reset();
        return;
    }
    using tw::Input;
    using tw::KeyCode;
    for (const tw::Touch& t : Input::touches())
        if (t.phase == tw::TouchPhase::Began) hiddenByPointer_ = true;
    const bool keyUsed = Input::GetKeyDown(KeyCode::Left) || Input::GetKeyDown(KeyCode::Right) ||
                         Input::GetKeyDown(KeyCode::Up) || Input::GetKeyDown(KeyCode::Down) ||
                         Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::Tab) ||
                         Input::GetButtonDown("Submit");
    const std::vector<tw::Button*> candidates = Pressable(gameObject().scene());
    tw::Button* current = focused_.get();
    // A focus that is gone, disabled or covered by a prompt is no longer a candidate and is
    // replaced even without a key press. With no candidates PickDefault gives null and the focus
    // is cleared.
    if (!current || std::find(candidates.begin(), candidates.end(), current) == candidates.end()) {
        current = PickDefault(candidates);
        Focus(current);
    }
    const bool typed = typedLastFrame_ || Typing(gameObject().scene());
    if (!keyUsed || typed) return;
    if (hiddenByPointer_) {
        // The first key after the mouse only shows where the focus is.
        hiddenByPointer_ = false;
        return;
    }
    if (!current) return;
    // Screen y runs down, so Up is negative. With several arrows pressed in one frame, the first
    // in this order that finds a neighbour wins.
    const std::pair<KeyCode, glm::vec2> moves[] = {
        {KeyCode::Left, {-1, 0}}, {KeyCode::Right, {1, 0}}, {KeyCode::Up, {0, -1}}, {KeyCode::Down, {0, 1}}};
    for (const auto& [key, direction] : moves)
        if (Input::GetKeyDown(key))
            if (tw::Button* next = Neighbour(candidates, current, direction)) {
                Focus(next);
                return;
            }
    if (Input::GetKeyDown(KeyCode::Tab)) {
        // The current button is known to be in the list by now, so the increment is valid; from
        // the last button Tab wraps to the first.
        auto it = std::find(candidates.begin(), candidates.end(), current);
        Focus(++it == candidates.end() ? candidates.front() : *it);
        return;
    }
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetButtonDown("Submit")) current->Click();
}

void MenuFocus::LateUpdate() {
    // Only while the focus works: a race running under its own scene pays for no search.
    typedLastFrame_ = focused_.get() && Typing(gameObject().scene());
    tw::Button* b = focused_.get();
    tw::Canvas* own = gameObject().GetComponentInParent<tw::Canvas>();
    const bool show = b && own && !hiddenByPointer_ && b->isActiveAndEnabled();
    for (auto& e : edges_)
        if (tw::Image* edge = e.get()) edge->gameObject().SetActive(show);
    if (!show) return;
    // The button's rectangle is in screen pixels but the strips are placed in this canvas's units,
    // and its scale may differ from that of the button's canvas.
    const float scale = std::max(0.01f, own->ScaleFactor());
    const tw::Rect r = b->ScreenRect();
    for (int ring = 0; ring < 2; ++ring) {
        // The rim reaches a third of the thickness past the edge on both sides.
        const float t = ring == 0 ? thickness * 5.0f / 3.0f : thickness,
                    grow = ring == 0 ? thickness / 3.0f : 0.0f;
        // With a thickness of 5 the rim strips are 8.33 thick, from 6.67 outside the button to
        // 1.67 inside it; the bright ones are 5 thick and end at its edge.
        const float x = r.x / scale - thickness - grow, y = r.y / scale - thickness - grow;
        const float w = r.width / scale + (thickness + grow) * 2,
                    h = r.height / scale + (thickness + grow) * 2;
        const glm::vec4 places[4] = {{x, y, w, t}, {x, y + h - t, w, t}, {x, y, t, h}, {x + w - t, y, t, h}};
        for (int i = 0; i < 4; ++i)
            if (tw::Image* edge = edges_[static_cast<size_t>(ring * 4 + i)].get()) {
                edge->anchoredPosition = {places[i].x, places[i].y};
                edge->sizeDelta = {places[i].z, places[i].w};
            }
    }
}
