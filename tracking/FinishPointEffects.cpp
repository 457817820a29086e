/*
 * Reveals the finish effects two at a time, a tenth of a second apart.
 */
#include "tracking/FinishPointEffects.h"

namespace {
void SwitchOn(const std::vector<tw::Handle<tw::GameObject>>& list, size_t i) {
    if (i < list.size())
        if (tw::GameObject* o = list[i].get()) o->SetActive(true);
}
}  // namespace

FinishPointEffects::FinishPointEffects() {
    Bind("SetPlayerFinishlineEffects", &FinishPointEffects::SetPlayerFinishlineEffects);
}

tw::Routine FinishPointEffects::Effects() {
    // The smoke list sets the length: five smoke entries give steps at 0, 2 and 4, and graffiti
    // from index 6 on is not reached.
    for (size_t i = 0; i < smokeEffects.size(); i += 2) {
        SwitchOn(smokeEffects, i);
        SwitchOn(smokeEffects, i + 1);
        if (i < graffeti.size()) {
            SwitchOn(graffeti, i);
            SwitchOn(graffeti, i + 1);
        }
        co_await tw::WaitForSeconds{0.1f};
    }
}

void FinishPointEffects::SetPlayerFinishlineEffects() {
    StartCoroutine(Effects());
}
