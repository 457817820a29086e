#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/ui/Widgets.h"

// One row of the leaderboard.
struct PlayerEntry {
    std::string name;
    int coins = 0;
    tw::Handle<tw::GameObject> obj;
    tw::Handle<tw::Text> coinText;
};

// The local leaderboard: the player's coins against three opponents made up each time the panel
// is shown. Rows are moved into the slots in order of coins, highest first; a tie keeps the
// player ahead. Each row's name label is its child "Name".
class LeaderBoard : public tw::Component {
  public:
    tw::Handle<tw::Text> MyPlayer, Player2, Player3, PLayer4;  // the coin figures of the rows
    int myCoins = 0;
    tw::Handle<tw::GameObject> P1, p2, p3, p4;  // the rows; P1 is the player's
    std::vector<std::string> randomNames = {
        "Alex",   "Jordan", "Casey", "Riley",  "Morgan", "Taylor",  "Charlie", "Blake", "Reese",  "Quinn",
        "Skyler", "Hayden", "Avery", "Parker", "Dakota", "Emerson", "Rowan",   "Sage",  "Harper", "Elliot"};
    std::vector<glm::vec2> originalPositions;  // the four slots, taken the first time

    void OnEnable() override;

    // The rows as last laid out, top slot first.
    const std::vector<PlayerEntry>& entries() const { return entries_; }

  private:
    std::vector<std::string> OpponentNames(const std::string& playerName) const;
    std::vector<PlayerEntry> entries_;
};
