#include "vehicle/TouchControlButton.h"

namespace tw {

bool TouchControlButton::pressed() const { return !fingers_.empty(); }
bool TouchControlButton::IsPressed(Control) { return false; }
void TouchControlButton::Reset() {}
void TouchControlButton::OnPointerDown(const PointerEvent&) {}
void TouchControlButton::OnPointerUp(const PointerEvent&) {}
void TouchControlButton::OnEnable() {}
void TouchControlButton::OnDisable() { fingers_.clear(); }

}  // namespace tw
