/*
 * Runs the stored builder while a wake batch is open on the scene.
 */
#include "race/ObjectTemplate.h"

tw::GameObject* ObjectTemplate::Instantiate(tw::Scene& scene, tw::GameObject* parent) const {
    if (!builder_) return nullptr;
    tw::WakeBatch batch(scene);
    return builder_(scene, parent);
}
