/*
 * Builds one object carrying both analytics components and marks it to survive scene loads, so
 * client set-up and level events share one lifetime.
 */
#include "analytics/AnalyticsObject.h"

#include "analytics/FirebaseAnalyticsInitialization.h"
#include "analytics/OwnAnalytics.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

tw::GameObject* AnalyticsObject::Create(tw::Scene& scene) {
    tw::GameObject* object = scene.CreateObject("Analytics");
    object->AddComponent<FirebaseAnalyticsInitialization>();
    object->AddComponent<OwnAnalytics>();
    object->MarkDontDestroyOnLoad();
    return object;
}
