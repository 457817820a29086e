#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Component.h"
#include "tracking/CheckPointTriggered.h"

class CarStats;

// Live ranking. Works on the race controller's own race list and reorders it in place, so after
// any rank query that list is in rank order.
class CarPositionManager : public tw::Component {
  public:
    std::shared_ptr<KartList> allCurrentVehicles;
    std::vector<tw::Handle<tw::GameObject>> positionCheckPoints;  // entry k is checkpoint k + 1

    void SetPositioningManagerData(std::shared_ptr<KartList> kartsUsed,
                                   const std::vector<tw::Handle<tw::GameObject>>& rankingCheckPoints);
    // An exchange sort in place: first place first (the battle: most health first). Equal keys are
    // never exchanged with each other, yet the sort is not stable, and a sorted list stays as it is.
    void SortPlayersData();
    // Sorts, then the record of the kart at that rank index; null past the end of the list.
    CarStats* GetVehicleRank(int vehicleNum);
    // The record at that rank index as the list was last sorted, without sorting it again.
    CarStats* RankedAt(int vehicleNum) const;

    // Positions are worked out after every frame's updates while the race is in play and not
    // yet decided.
    void LateUpdate() override;

    // How far a kart has come: laps completed, then the checkpoint counter of the current lap,
    // then nearness to the next checkpoint.
    struct Progress {
        int laps = 0;
        int counter = 0;
        glm::vec3 position{0.0f};
    };
    // Whether `a` is ahead of `b`; `next` is the checkpoint both are heading for, or null when
    // there is none to measure to (equal progress is then a tie).
    static bool Ahead(const Progress& a, const Progress& b, const glm::vec3* next);

  private:
    void CheckCarRanking();
    void CheckBattleRanking();

    struct Entry {
        CarStats* stats = nullptr;
        Progress progress;
        bool hasTarget = false;  // the checkpoint the kart makes for, looked up once per frame
        glm::vec3 target{0.0f};
        float toTarget = 0.0f;  // and how far it still is
    };
    // Working lists kept between frames, so a frame allocates nothing.
    std::vector<int> keys_;
    // A racing kart's place in the order: lap, counter, distance to the checkpoint it makes for.
    struct RankKey {
        int laps = 0, counter = 0;
        bool measured = false;
        float toTarget = 0.0f;
        int index = 0;  // in karts_
    };
    std::vector<RankKey> order_;
    std::vector<Entry> karts_;
    std::vector<CarStats*> in_;
};
