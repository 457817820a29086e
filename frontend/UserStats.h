#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/Widgets.h"

// The statistics panel: the profile with figures worked out from the stored counters, filled
// each time the panel is shown.
class UserStats : public tw::Component {
  public:
    tw::Handle<tw::Text> username;
    tw::Handle<tw::Text> kartsUnlocked;
    tw::Handle<tw::Text> levelsUnlocked;
    tw::Handle<tw::Text> gamesPlayed;
    tw::Handle<tw::Text> gamesWon;
    tw::Handle<tw::Text> EnemiesEliminated;
    tw::Handle<tw::Text> bestLapTime;
    tw::Handle<tw::Image> avatarImage;
    int result = 0;  // the best time in whole seconds
    std::string totalTimeText;

    // What exists, so the figures never claim more: the garage's karts and the listed levels.
    int kartCount = 1;
    int levelCount = 1;
    std::vector<std::string> avatarSprites;

    void OnEnable() override;

    // "{0:00}:{1:00}" of the minutes and seconds components (hours are not shown).
    static std::string FormatTime(int seconds);
};
