#include "race/RaceReport.h"

#include <algorithm>

#include "engine/ResetRegistry.h"
#include "frontend/MainmenuHandler.h"
#include "modes/KartElimination.h"
#include "race/GameManager.h"
#include "tracking/CarStats.h"
#include "vehicle/CarController.h"

namespace {
nlohmann::json g_last;

bool Contains(const KartList& list, const CheckPointTriggered* kart) {
    return std::any_of(list.begin(), list.end(), [&](const auto& h) { return h.get() == kart; });
}

// Seconds of game time since the race scene loaded at which the kart was taken out, or null.
nlohmann::json EliminatedAt(const CheckPointTriggered& kart) {
    const KartElimination* mark = KartElimination::Of(kart.gameObject());
    return mark ? nlohmann::json(mark->eliminatedAt) : nlohmann::json();
}

// The player wins a single race by finishing; in the battle, by still driving when it ends.
bool PlayerWon(const GameManager& gm, const CheckPointTriggered* player) {
    if (!gm.gameWinCheck || gm.failPanelShown()) return false;
    if (GameManager::ModeNumber() == 1) return true;
    const tw::CarController* car = player ? player->car() : nullptr;
    return car && car->enabled();
}
}  // namespace

bool RaceReport::RaceOver() {
    const GameManager* gm = GameManager::Live();
    return gm && (gm->resultPanelShown() || gm->failPanelShown());
}

nlohmann::json RaceReport::Build() {
    const GameManager* gm = GameManager::Live();
    if (!gm) return g_last;

    nlohmann::json report;
    const LevelSelectionData* level = gm->level();
    report["level"] = level ? level->levelNumber : MainmenuHandler::levelSelected;
    report["country"] = level ? CountryName(level->country) : "";
    report["matchType"] = level ? MatchTypeName(level->matchType) : "";
    report["laps"] = gm->levelLaps;

    struct Row {
        const CheckPointTriggered* kart;
        const CarStats* stats;
        bool eliminated;
    };
    std::vector<Row> rows;
    const CheckPointTriggered* player = nullptr;
    for (const auto& entry : gm->entrants()) {
        const CheckPointTriggered* kart = entry.get();
        const CarStats* stats = kart ? kart->stats() : nullptr;
        if (!stats) continue;
        if (stats->carName == CarStats::kPlayerName) player = kart;
        // Battle eliminations are marked on the kart only; knockouts are on the race list as well.
        const bool out = Contains(gm->eliminated(), kart) || KartElimination::Of(kart->gameObject());
        rows.push_back({kart, stats, out});
    }
    // Karts still in the race by place; the knocked-out after them, the latest first.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        if (a.eliminated != b.eliminated) return !a.eliminated;
        if (!a.eliminated) return a.stats->carCurrentPos < b.stats->carCurrentPos;
        const auto& out = gm->eliminated();
        auto at = [&](const Row& r) {
            return std::find_if(out.begin(), out.end(), [&](const auto& h) { return h.get() == r.kart; });
        };
        return at(a) > at(b);
    });

    nlohmann::json karts = nlohmann::json::array();
    for (const Row& row : rows) {
        karts.push_back({{"name", row.stats->carName},
                         {"place", row.stats->carCurrentPos + 1},
                         // The lap that finishes the race is not counted by the lap counter.
                         {"laps", row.stats->lapsCovered + (row.stats->statusRaceCompleted ? 1 : 0)},
                         {"checkpoint", row.kart->triggeredCheckPoint},
                         {"finished", row.stats->statusRaceCompleted},
                         {"finishTime", row.stats->totalTimeTaken},
                         {"eliminated", row.eliminated},
                         {"eliminatedAt", EliminatedAt(*row.kart)}});
    }
    const CarStats* playerStats = player ? player->stats() : nullptr;
    // A run stopped while the race was still on has neither won nor lost.
    const bool decided = gm->gameWinCheck || gm->failPanelShown();
    report["result"] = !decided ? "unfinished" : PlayerWon(*gm, player) ? "win" : "lose";
    report["place"] = playerStats ? playerStats->carCurrentPos + 1 : 0;
    report["coins"] = gm->scoreAwarded;
    report["karts"] = std::move(karts);
    g_last = report;
    return report;
}

void RaceReport::Reset() {
    g_last = nlohmann::json();
}

TW_REGISTER_RESET(RaceReport::Reset);
