/*
 * Remembers a touch control's colour at Start, then in Update raises its alpha to at least
 * heldAlpha while pressed and otherwise restores the remembered colour.
 */
#include "scenes/PressedLook.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "vehicle/TouchControlButton.h"

void PressedLook::Start() {
    if (auto* control = GetComponent<tw::TouchControlButton>()) {
        control_ = control->HandleAs<tw::TouchControlButton>();
        rest_ = control->color;
    }
}

void PressedLook::Update() {
    tw::TouchControlButton* control = control_.get();
    if (!control) return;
    control->color = control->pressed() ? glm::vec4(glm::vec3(rest_), std::max(rest_.a, heldAlpha)) : rest_;
}
