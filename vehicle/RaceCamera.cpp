#include "vehicle/RaceCamera.h"

namespace tw {

void RaceCamera::SetTarget(GameObject* t) {
    target = t ? t->handle() : Handle<GameObject>();
    snap_ = true;
}
void RaceCamera::SetViewMode(ViewMode m) {
    viewMode = m;
    snap_ = true;
}
void RaceCamera::LateUpdate() {}

}  // namespace tw
