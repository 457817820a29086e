#include "tracking/CarPositionManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>

#include "modes/KartElimination.h"
#include "race/GameManager.h"
#include "tracking/CarStats.h"

void CarPositionManager::SetPositioningManagerData(
    std::shared_ptr<KartList> kartsUsed, const std::vector<tw::Handle<tw::GameObject>>& rankingCheckPoints) {
    allCurrentVehicles = std::move(kartsUsed);
    positionCheckPoints = rankingCheckPoints;
}

void CarPositionManager::SortPlayersData() {
    if (!allCurrentVehicles) return;
    KartList& list = *allCurrentVehicles;
    const bool byPlace = GameManager::ModeNumber() == 1;
    // Keys are read once per sort; the exchanges below follow them exactly as they would the records.
    std::vector<int>& keys = keys_;
    keys.resize(list.size());
    bool sorted = true;
    for (size_t i = 0; i < list.size(); ++i) {
        CheckPointTriggered* kart = list[i].get();
        CarStats* s = kart ? kart->stats() : nullptr;
        keys[i] = s ? (byPlace ? s->carCurrentPos : s->carHealth) : 0;
        if (i > 0 && (byPlace ? keys[i - 1] > keys[i] : keys[i - 1] < keys[i])) sorted = false;
    }
    if (sorted) return;  // no pair would be exchanged
    for (size_t i = 0; i < list.size(); ++i) {
        for (size_t j = i + 1; j < list.size(); ++j) {
            const bool swap = byPlace ? keys[i] > keys[j] : keys[i] < keys[j];
            if (!swap) continue;
            std::swap(list[i], list[j]);
            std::swap(keys[i], keys[j]);
        }
    }
}

CarStats* CarPositionManager::RankedAt(int vehicleNum) const {
    if (!allCurrentVehicles || vehicleNum < 0 || vehicleNum >= static_cast<int>(allCurrentVehicles->size()))
        return nullptr;
    CheckPointTriggered* kart = (*allCurrentVehicles)[vehicleNum].get();
    return kart ? kart->stats() : nullptr;
}

CarStats* CarPositionManager::GetVehicleRank(int vehicleNum) {
    SortPlayersData();
    return RankedAt(vehicleNum);
}

void CarPositionManager::LateUpdate() {
    GameManager* gm = GameManager::Live();
    if (!gm || gm->gameState != GameState::GamePlay || gm->RaceSettled()) return;
    if (GameManager::ModeNumber() == 2)
        CheckBattleRanking();
    else
        CheckCarRanking();
}

bool CarPositionManager::Ahead(const Progress& a, const Progress& b, const glm::vec3* next) {
    if (a.laps != b.laps) return a.laps > b.laps;
    if (a.counter != b.counter) return a.counter > b.counter;
    // Same lap and same checkpoint: the one nearer the next checkpoint leads.
    return next && glm::distance(a.position, *next) < glm::distance(b.position, *next);
}

void CarPositionManager::CheckCarRanking() {
    if (!allCurrentVehicles) return;
    const KartList& list = *allCurrentVehicles;
    const int n = static_cast<int>(list.size());
    const int checkpoints = static_cast<int>(positionCheckPoints.size());

    // Only the checkpoints the karts make for are looked at, so a frame costs the same on a track
    // of many checkpoints.
    std::vector<Entry>& karts = karts_;
    karts.assign(static_cast<size_t>(n), Entry{});
    for (int i = 0; i < n; ++i) {
        if (CheckPointTriggered* kart = list[i].get()) {
            CarStats* stats = kart->stats();
            const int counter = kart->triggeredCheckPoint;
            karts[i] = {stats, {stats ? stats->lapsCovered : 0, counter, kart->transform().position()}};
            if (counter >= 0 && counter < checkpoints) {
                karts[i].hasTarget = true;
                if (tw::GameObject* cp = positionCheckPoints[counter].get())
                    karts[i].target = cp->transform.position();
                karts[i].toTarget = glm::distance(karts[i].progress.position, karts[i].target);
            }
        }
    }

    // A kart's place is the number of karts ahead of it: every finished kart, then every racing
    // kart on a later lap or counter, then those on its own lap and counter nearer the checkpoint
    // they both make for. Sorting the racing karts by that order counts them all at once.
    std::vector<RankKey>& order = order_;
    order.clear();
    int finished = 0;
    for (int i = 0; i < n; ++i) {
        const Entry& e = karts[i];
        if (!e.stats) continue;
        if (e.stats->statusRaceCompleted) {
            ++finished;
            continue;
        }
        // A distance that is not a number is never nearer than another, nor another than it.
        const bool measured = e.hasTarget && !std::isnan(e.toTarget);
        order.push_back({e.progress.laps, e.progress.counter, measured, measured ? e.toTarget : 0.0f, i});
    }
    // Further on first; within one lap and counter the measured karts nearest first.
    std::sort(order.begin(), order.end(), [](const RankKey& a, const RankKey& b) {
        if (a.laps != b.laps) return a.laps > b.laps;
        if (a.counter != b.counter) return a.counter > b.counter;
        if (a.measured != b.measured) return a.measured;
        if (a.toTarget != b.toTarget) return a.toTarget < b.toTarget;
        return a.index < b.index;
    });
    const size_t racing = order.size();
    for (size_t start = 0; start < racing;) {
        size_t end = start + 1;
        while (end < racing && order[end].laps == order[start].laps &&
               order[end].counter == order[start].counter)
            ++end;
        // Karts before `start` are on a later lap or counter. Within the run, a measured kart has
        // the measured karts strictly nearer ahead of it; an unmeasured one has none.
        size_t nearer = start;
        for (size_t k = start; k < end; ++k) {
            const RankKey& key = order[k];
            if (k > start &&
                !(key.measured && order[k - 1].measured && order[k - 1].toTarget == key.toTarget))
                nearer = k;
            const size_t ahead = start + (key.measured ? nearer - start : 0);
            karts[key.index].stats->carCurrentPos = finished + static_cast<int>(ahead);
        }
        start = end;
    }
}

void CarPositionManager::CheckBattleRanking() {
    if (!allCurrentVehicles) return;
    // Karts still in the arena rank by health; a knocked-out kart keeps the place it went out in.
    std::vector<CarStats*>& in = in_;
    in.clear();
    for (const auto& entry : *allCurrentVehicles) {
        CheckPointTriggered* kart = entry.get();
        CarStats* stats = kart ? kart->stats() : nullptr;
        if (stats && !KartElimination::Of(kart->gameObject())) in.push_back(stats);
    }
    for (CarStats* me : in)
        me->carCurrentPos = static_cast<int>(std::count_if(
            in.begin(), in.end(), [&](const CarStats* other) { return other->carHealth > me->carHealth; }));
}
