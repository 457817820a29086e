/*
 * Holds the behaviour of the interactive widgets: pointer events or direct calls change a value,
 * and listeners hear of it. Setters first bring the input into range, then compare it with the
 * stored value, so input that ends up the same notifies nobody. Listener lists are copied before
 * they are called, which lets a callback change the original list. The SetValueWithoutNotify
 * variants apply the same limits silently.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace tw {

// The function and the named method both run if both are set. A target that is gone is skipped
// silently; only a failed call is logged.
void Listener::Fire() const {
    if (function) function();
    if (method.empty()) return;
    Component* c = target.get();
    if (!c) return;
    if (!c->CallMethod(method, argument)) Log::Error("Button listener " + method + " has no receiver");
}

void Button::AddListener(Component* target, const std::string& method, std::any argument) {
    Listener l;
    std::string error;
    if (!target)
        Log::Error("Button '" + (HasGameObject() ? gameObject().name : std::string()) + "': listener " +
                   method + " has no target");
    else if (!target->CheckCall(method, argument, &error))
        Log::Error("Button '" + (HasGameObject() ? gameObject().name : std::string()) +
                   "' listener: " + error);
    if (target) l.target = target->handle();
    l.method = method;
    l.argument = std::move(argument);
    onClick.push_back(std::move(l));
}

void Button::AddListener(std::function<void()> fn) {
    Listener l;
    l.function = std::move(fn);
    onClick.push_back(std::move(l));
}

void Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return;
    // Holds a reference so the button outlives a listener that drops the last other one.
    auto keep = shared_from_this();
    const auto listeners = onClick;  // a listener may rebind the button
    for (const Listener& l : listeners) l.Fire();
}

void Button::OnPointerDown(const PointerEvent&) {
    pressed_ = interactable;
}
void Button::OnPointerUp(const PointerEvent&) {
    pressed_ = false;
}
void Button::OnPointerClick(const PointerEvent&) {
    Click();
}

float Slider::Clamp(float v) const {
    if (!std::isfinite(v)) v = minValue;
    // Sorting the bounds allows a slider whose minValue is above its maxValue; std::clamp needs
    // them in order.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    v = Clamp(v);
    if (v == value_) return;
    value_ = v;
    const auto listeners = onValueChanged;
    // The field is read anew for each call, so if a listener sets another value, those after it
    // receive the newer one.
    for (auto& l : listeners) l(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
}

void Slider::OnPointerDown(const PointerEvent& e) {
    if (!interactable) return;
    const Rect r = ScreenRect();
    if (r.width <= 0) return;
    // With a range of 0 to 10 and a rectangle 100 pixels wide starting at x 200, a press at 230
    // sets 3.
    SetValue(minValue + (maxValue - minValue) * std::clamp((e.position.x - r.x) / r.width, 0.0f, 1.0f));
}

void Dropdown::SetValue(int v) {
    // An empty list is handled apart because its upper bound would be -1, below the lower one.
    // With three options, 7 becomes 2.
    const int clamped = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    if (clamped == value_) return;
    value_ = clamped;
    const auto listeners = onValueChanged;
    for (auto& l : listeners) l(value_);
}

void Dropdown::SetValueWithoutNotify(int v) {
    value_ = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::OnPointerClick(const PointerEvent&) {
    // A tap cycles through the options (the phone layout has no room for a list).
    if (interactable && !options.empty()) SetValue((value_ + 1) % static_cast<int>(options.size()));
}

namespace {
// Cuts s to at most limit code points without splitting one, dropping malformed bytes.
std::string CleanUtf8(const std::string& s, int limit) {
    std::string out;
    int count = 0;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start
        // one, such as a stray continuation byte.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut off by the end of the string fails here, which keeps the continuation
        // check within bounds.
        bool ok = len > 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) >> 6) == 2;
        // Control characters below 0x20, including tab and newline, are dropped too. Advancing by
        // one byte lets reading resume at the next valid lead byte.
        if (!ok || (len == 1 && c < 0x20)) {
            ++i;
            continue;
        }
        // Dropped bytes do not use up the limit, and a limit of 0 or less means none.
        if (limit > 0 && count >= limit) break;
        out.append(s, i, len);
        ++count;
        i += len;
    }
    return out;
}
}  // namespace

void InputField::SetText(const std::string& t) {
    std::string cleaned = CleanUtf8(t, characterLimit);
    if (cleaned == text_) return;
    text_ = std::move(cleaned);
    const auto listeners = onValueChanged;
    for (auto& l : listeners) l(text_);
}

void InputField::EndEdit() {
    focused_ = false;
    // These listeners run on each call, whether or not the text changed.
    const auto listeners = onEndEdit;
    for (auto& l : listeners) l(text_);
}

}  // namespace tw
