#include "tracking/CarPositionManager.h"

#include <utility>

#include <glm/geometric.hpp>

#include "race/GameManager.h"
#include "tracking/CarStats.h"

void CarPositionManager::SetPositioningManagerData(std::shared_ptr<KartList> kartsUsed,
                                                   const std::vector<tw::Handle<tw::GameObject>>& rankingCheckPoints) {
    allCurrentVehicles = std::move(kartsUsed);
    positionCheckPoints = rankingCheckPoints;
}

void CarPositionManager::SortPlayersData() {
    if (!allCurrentVehicles) return;
    KartList& list = *allCurrentVehicles;
    const bool byPlace = GameManager::ModeNumber() == 1;
    // Keys are read once per sort; the exchanges below follow them exactly as they would the records.
    std::vector<int> keys(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        CheckPointTriggered* kart = list[i].get();
        CarStats* s = kart ? kart->stats() : nullptr;
        keys[i] = s ? (byPlace ? s->carCurrentPos : s->carHealth) : 0;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        for (size_t j = i + 1; j < list.size(); ++j) {
            const bool swap = byPlace ? keys[i] > keys[j] : keys[i] < keys[j];
            if (!swap) continue;
            std::swap(list[i], list[j]);
            std::swap(keys[i], keys[j]);
        }
    }
}

CarStats* CarPositionManager::GetVehicleRank(int vehicleNum) {
    SortPlayersData();
    if (!allCurrentVehicles || vehicleNum < 0 || vehicleNum >= static_cast<int>(allCurrentVehicles->size()))
        return nullptr;
    CheckPointTriggered* kart = (*allCurrentVehicles)[vehicleNum].get();
    return kart ? kart->stats() : nullptr;
}

void CarPositionManager::LateUpdate() {
    GameManager* gm = GameManager::Live();
    if (gm && gm->gameState == GameState::GamePlay) CheckCarRanking();
}

void CarPositionManager::CheckCarRanking() {
    if (!allCurrentVehicles) return;
    const KartList& list = *allCurrentVehicles;
    const int n = static_cast<int>(list.size());
    const int checkpoints = static_cast<int>(positionCheckPoints.size());

    struct Entry {
        CarStats* stats = nullptr;
        int counter = 0;
        glm::vec3 position{0.0f};
    };
    std::vector<Entry> karts(n);
    for (int i = 0; i < n; ++i) {
        if (CheckPointTriggered* kart = list[i].get()) {
            karts[i] = {kart->stats(), kart->triggeredCheckPoint, kart->transform().position()};
        }
    }
    std::vector<glm::vec3> targets(checkpoints, glm::vec3(0.0f));
    for (int k = 0; k < checkpoints; ++k)
        if (tw::GameObject* cp = positionCheckPoints[k].get()) targets[k] = cp->transform.position();

    for (int i = 0; i < n; ++i) {
        Entry& me = karts[i];
        if (!me.stats || me.stats->statusRaceCompleted) continue;
        int ahead = 0;
        for (int j = 0; j < n; ++j) {
            const Entry& other = karts[j];
            if (!other.stats) continue;
            if (me.counter < other.counter) {
                ++ahead;
            } else if (j != i && me.counter == other.counter && me.counter < checkpoints) {
                const glm::vec3& next = targets[me.counter];
                if (glm::distance(me.position, next) > glm::distance(other.position, next)) ++ahead;
            }
        }
        me.stats->carCurrentPos = ahead;
    }
}
