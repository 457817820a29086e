#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/Widgets.h"

// A kart's race record: display name, place, laps, finish and, in the battle, health.
class CarStats : public tw::Component {
  public:
    tw::Handle<tw::Text> posText;
    tw::Handle<tw::TextMesh> nameText;  // floats over the kart
    std::string carName;                // "You" on the player's kart
    std::string kartModel;              // the garage kart it looks like, for the result rows
    int carCurrentPos = 0;              // place counted from 0
    int carStartPos = 1;
    bool statusRaceCompleted = false;
    int totalTimeTaken = 0;  // whole seconds since the race scene loaded; 0 until finished
    int lapsCovered = 0;
    tw::Handle<tw::TextMesh> CarPosition;  // floats over the kart
    tw::Handle<tw::Image> FlagPlayer;
    std::vector<tw::Handle<tw::Image>> PlayerFlagOnHUD;
    std::vector<tw::Handle<tw::Text>> PlayerNameOnHUD;
    int carHealth = 110;
    int KartEliminationPositionInMultiplayer = 0;
    std::vector<std::string> randomNames = DefaultRandomNames();
    std::vector<std::string> PlayerFlags;

    // Computer drivers draw a name no other driver of the race has, and one of the first 14
    // menu flags.
    void Start() override;
    void updateCarPosition();

    static const std::vector<std::string>& DefaultRandomNames();
    static constexpr const char* kPlayerName = "You";

  private:
    bool nameDrawn_ = false;
};
