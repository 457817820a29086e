#include "vehicle/TouchControlButton.h"

#include <algorithm>

namespace tw {
namespace {
// Live buttons; handles read as empty once a button is gone, so a stale entry is harmless.
std::vector<Handle<TouchControlButton>>& Registry() {
    static std::vector<Handle<TouchControlButton>> buttons;
    return buttons;
}
}  // namespace

bool TouchControlButton::pressed() const {
    return !fingers_.empty() && isActiveAndEnabled();
}

bool TouchControlButton::IsPressed(Control c) {
    for (const auto& h : Registry())
        if (const TouchControlButton* b = h.get(); b && b->control == c && b->pressed()) return true;
    return false;
}

void TouchControlButton::Reset() {
    Registry().clear();
}

void TouchControlButton::OnPointerDown(const PointerEvent& e) {
    if (std::find(fingers_.begin(), fingers_.end(), e.pointerId) == fingers_.end())
        fingers_.push_back(e.pointerId);
}

void TouchControlButton::OnPointerUp(const PointerEvent& e) {
    fingers_.erase(std::remove(fingers_.begin(), fingers_.end(), e.pointerId), fingers_.end());
}

void TouchControlButton::OnEnable() {
    auto& reg = Registry();
    reg.erase(std::remove_if(reg.begin(), reg.end(), [this](const auto& h) { return !h || h.get() == this; }),
              reg.end());
    reg.push_back(HandleAs<TouchControlButton>());
}

void TouchControlButton::OnDisable() {
    // A finger still down when the control goes away would otherwise hold it pressed for ever.
    fingers_.clear();
    auto& reg = Registry();
    reg.erase(std::remove_if(reg.begin(), reg.end(), [this](const auto& h) { return !h || h.get() == this; }),
              reg.end());
}

}  // namespace tw
