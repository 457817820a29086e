#pragma once
#include "engine/Component.h"

namespace tw {

// On the object that carries the scene's main Camera: places it relative to the target kart.
class RaceCamera : public Component {
public:
    enum class ViewMode { Chase, Top, Cinematic };
    ViewMode viewMode = ViewMode::Chase;
    Handle<GameObject> target;
    float height = 1.4f, distance = 4.9f, rotationDamping = 2.0f, heightDamping = 2.0f, minimumFov = 50.0f;

    void SetTarget(GameObject* t);
    void SetViewMode(ViewMode m);

    void LateUpdate() override;

private:
    GameObject* lastTarget_ = nullptr;
    bool snap_ = true;
};

}  // namespace tw
