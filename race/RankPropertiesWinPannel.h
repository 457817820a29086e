#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/ui/Widgets.h"

// One row of the results list on the result panel.
class RankPropertiesWinPannel : public tw::Component {
  public:
    tw::Handle<tw::Text> posText, playerName, kartName, bestLap, timeText;
    tw::Handle<tw::Text> stateText;  // the battle: winner, still in, or when the kart went out
    int PlayerTime = 0;              // the time this row shows when it is the player's

    // Racing levels. `pos` counts from 0; `best` is not shown. A kart that has not finished is
    // shown behind the player by a growing random margin.
    void SetRankProperties(int pos, const std::string& player, const std::string& kart,
                           const std::string& best, int totalTime);
    // The battle: the last column is a place (from 0), not a time.
    void SetRankProperties(int pos, const std::string& player, const std::string& kart, int position);

    // The battle: how the kart ended it. `outOrder` is 0 for a kart still in, else 1 for the first
    // kart knocked out, 2 for the second...; `winner` marks the kart that won the battle.
    void SetBattleState(bool winner, int outOrder);
    // "WINNER", "STILL IN", "OUT 1st", "OUT 2nd"...
    static std::string BattleState(bool winner, int outOrder);

    // Whole seconds as minutes and seconds, two digits each; whole hours are dropped.
    static std::string FormatTime(int totalSeconds);
};
