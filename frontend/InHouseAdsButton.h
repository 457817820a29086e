#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/ui/Widgets.h"

// One promoted game on the button.
struct GamesData {
    std::string adName;
    std::string adImage;
    std::string adlink;
};

// A button whose picture and caption go through the maker's other games every 3 seconds of real
// time, from the first each time it is switched on; a tap opens the shown game's link.
class InHouseAdsButton : public tw::Component {
  public:
    std::vector<GamesData> gamesData;
    tw::Handle<tw::Image> animationImage;
    tw::Handle<tw::Image> nonAnimatingImage;
    int currentIndex = 0;
    tw::Handle<tw::Button> adsButton;
    tw::Handle<tw::Text> GameName;
    float moveSpeed = 2.0f;
    glm::vec2 finalPosition{0.0f}, startposition{0.0f};

    InHouseAdsButton();
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    void ButtonURL();

  private:
    tw::Routine Cycle();
    void ShowEntry(int index);
    tw::RoutineId cycle_ = 0;
};
