#include "vehicle/TouchControlButton.h"

#include <algorithm>

#include "engine/Scene.h"
#include "engine/SceneManager.h"

namespace tw {

bool TouchControlButton::pressed() const {
    return !fingers_.empty() && isActiveAndEnabled();
}

bool TouchControlButton::IsPressed(Control c) {
    // Looked up in the scene rather than kept in a list of our own, so nothing outlives the scene.
    Scene* scene = SceneManager::ActiveScene();
    if (!scene) return false;
    for (const TouchControlButton* b : scene->FindObjectsOfType<TouchControlButton>())
        if (b->control == c && b->pressed()) return true;
    return false;
}

void TouchControlButton::OnPointerDown(const PointerEvent& e) {
    if (std::find(fingers_.begin(), fingers_.end(), e.pointerId) == fingers_.end())
        fingers_.push_back(e.pointerId);
}

void TouchControlButton::OnPointerUp(const PointerEvent& e) {
    fingers_.erase(std::remove(fingers_.begin(), fingers_.end(), e.pointerId), fingers_.end());
}

void TouchControlButton::OnDisable() {
    // A finger still down when the control goes away would otherwise hold it pressed for ever.
    fingers_.clear();
}

}  // namespace tw
