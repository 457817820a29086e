#include "frontend/ObjectActivation.h"

#include "engine/GameObject.h"

ObjectActivation::ObjectActivation() {
    Bind("ActivateGlow", &ObjectActivation::ActivateGlow);
}

void ObjectActivation::OnEnable() {
    ActivateGlow();
}

void ObjectActivation::OnDisable() {
    // The routine that would hide the glow stops with its holder; without this the glow stayed on.
    if (tw::GameObject* glow = _object.get()) glow->SetActive(false);
}

void ObjectActivation::ActivateGlow() {
    if (hiding_) StopCoroutine(hiding_);
    hiding_ = 0;
    tw::GameObject* glow = _object.get();
    if (!glow) return;
    glow->SetActive(true);
    hiding_ = StartCoroutine(HideAfter(_time));
}

tw::Routine ObjectActivation::HideAfter(float seconds) {
    co_await tw::WaitForSeconds{seconds};
    hiding_ = 0;
    if (tw::GameObject* glow = _object.get()) glow->SetActive(false);
}
