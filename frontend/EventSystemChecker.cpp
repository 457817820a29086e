/*
 * Looks for an existing dispatcher first, so a scene that already has one keeps it and gains no
 * second.
 */
#include "frontend/EventSystemChecker.h"

#include "engine/Scene.h"
#include "engine/ui/EventSystem.h"

void EventSystemChecker::Awake() {
    tw::Scene& scene = gameObject().scene();
    if (scene.FindObjectOfType<tw::EventSystem>(true)) return;
    tw::GameObject* holder = scene.CreateObject("EventSystem");
    holder->AddComponent<tw::EventSystem>();
    holder->AddComponent<tw::StandaloneInputModule>()->forceModuleActive = true;
}
