#pragma once
#include "engine/Component.h"
#include "engine/ui/Widgets.h"
#include "race/LevelData.h"

// One item of the level list: shows a level's number, laps, map, texts, flag and country, and
// whether it is open. A level is open when its number is at most one more than the highest won.
class LevelUnlockChecker : public tw::Component {
  public:
    int levelNumber = 0;
    tw::Handle<tw::GameObject> lockImg;
    tw::Handle<tw::GameObject> unlockImg;
    tw::Handle<tw::Image> textNum1;  // tens digit
    tw::Handle<tw::Image> textNum2;  // units digit
    tw::Handle<tw::Text> totalLapText;
    tw::Handle<tw::Image> mapImg;
    tw::Handle<tw::Text> shortDescription;
    tw::Handle<tw::Text> longDescription;
    tw::Handle<tw::Image> flagImg;
    tw::Handle<tw::Text> countryName;
    tw::Handle<tw::GameObject> highlightEffect;
    bool isUnlocked = false;

    LevelUnlockChecker();
    void OnEnable() override;

    void SetItemProperties(const LevelSelectionData& properties);
    void LevelSelected();
    void RandomLevel();

    // The picture a level's map shows when the level names none.
    static std::string MapPicture(const LevelSelectionData& level);

  private:
    void UpdateUnlockState();
};
