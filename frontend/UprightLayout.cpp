/*
 * Switches widgets between two stored places as the window's shape changes. Add records where a
 * widget sits now as its landscape place, so it must be called while the widget is still there.
 * Update compares the window's shape with the one last applied, and Apply rewrites the canvases
 * and entries on a change.
 */
#include "frontend/UprightLayout.h"

#include "engine/Device.h"
#include "engine/GameObject.h"

namespace {
UprightLayout::Place PlaceOf(const tw::Widget& w) {
    return {w.anchorMin, w.anchorMax, w.pivot, w.anchoredPosition, w.sizeDelta};
}

void Put(tw::Widget& w, const UprightLayout::Place& p) {
    w.anchorMin = p.anchorMin;
    w.anchorMax = p.anchorMax;
    w.pivot = p.pivot;
    w.anchoredPosition = p.anchoredPosition;
    w.sizeDelta = p.sizeDelta;
}
}  // namespace

UprightLayout::Place UprightLayout::At(glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    return {anchor, anchor, anchor, position, size};
}

// The anchors span the parent, so the size is an amount added to the parent's: in a parent 1280
// high, a top of 100 and a bottom of 60 leave 1120.
UprightLayout::Place UprightLayout::Fill(float top, float bottom) {
    return {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.0f}, {0.0f, top}, {0.0f, -(top + bottom)}};
}

bool UprightLayout::WindowUpright() {
    return tw::Device::screenHeight() > tw::Device::screenWidth();
}

void UprightLayout::Add(tw::Widget& widget, const Place& upright) {
    entries_.push_back({widget.HandleAs<tw::Widget>(), PlaceOf(widget), upright});
    // A button's caption is made the button's size at its centre; it follows the button's size.
    if (tw::GameObject* caption = widget.gameObject().FindChild("Caption"))
        if (auto* text = caption->GetComponent<tw::Widget>();
            text && text->anchorMin == glm::vec2(0.5f) && text->anchorMax == glm::vec2(0.5f) &&
            text->anchoredPosition == glm::vec2(0.0f) && text->sizeDelta == widget.sizeDelta) {
            Place covering = PlaceOf(*text);
            covering.sizeDelta = upright.sizeDelta;
            entries_.push_back({text->HandleAs<tw::Widget>(), PlaceOf(*text), covering});
        }
    // Once a shape has been applied, Update waits for a change, so a late widget is laid out here.
    if (upright_) Apply(*upright_);
}

void UprightLayout::OnEnable() {
    Update();
}

void UprightLayout::Update() {
    const bool now = WindowUpright();
    // Before the first check the stored shape is empty and differs from both values, so the first
    // pass applies a layout.
    if (upright_ != now) Apply(now);
}

void UprightLayout::Apply(bool upright) {
    upright_ = upright;
    for (const tw::Handle<tw::Canvas>& h : canvases)
        if (tw::Canvas* c = h.get()) c->referenceResolution = upright ? uprightReference : landscapeReference;
    for (const Entry& e : entries_)
        if (tw::Widget* w = e.widget.get()) Put(*w, upright ? e.upright : e.landscape);
}
