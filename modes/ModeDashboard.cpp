/*
 * Goes through the live race controller and tries the canvas object itself before its children;
 * without a controller or canvas the result is null.
 */
#include "modes/ModeDashboard.h"

#include "race/GameManager.h"
#include "vehicle/Dashboard.h"

tw::Dashboard* FindModeDashboard() {
    GameManager* gm = GameManager::Live();
    tw::GameObject* canvas = gm ? gm->dashboardCanvas.get() : nullptr;
    if (!canvas) return nullptr;
    if (auto* dashboard = canvas->GetComponent<tw::Dashboard>()) return dashboard;
    return canvas->GetComponentInChildren<tw::Dashboard>(true);
}
