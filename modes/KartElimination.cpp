/*
 * Keeps the elimination as a component on the kart, so its presence is the mark and repeated calls
 * change nothing.
 */
#include "modes/KartElimination.h"

#include "engine/Time.h"

void KartElimination::Record(tw::GameObject& kart) {
    if (kart.GetComponent<KartElimination>()) return;
    kart.AddComponent<KartElimination>()->eliminatedAt = tw::Time::timeSinceLevelLoad;
}

const KartElimination* KartElimination::Of(const tw::GameObject& kart) {
    return kart.GetComponent<KartElimination>();
}
