/*
 * Polls the button each frame and, once it is pressed, disables itself to end polling.
 */
#include "race/AnimationStopGas.h"

#include "engine/Animation.h"
#include "vehicle/TouchControlButton.h"

void AnimationStopGas::Update() {
    auto* button = GetComponent<tw::TouchControlButton>();
    if (!button || !button->pressed()) return;
    if (auto* hint = GetComponent<tw::Animation>()) hint->Stop();
    SetEnabled(false);
}
