#pragma once
#include <string>

#include <glm/vec4.hpp>

#include "engine/Component.h"
#include "engine/ui/Widgets.h"

// One row of the in-race position list.
class RankItemGameplay : public tw::Component {
  public:
    tw::Handle<tw::Text> driverName;
    tw::Handle<tw::Text> posNumber;  // the place, or the health in the battle
    tw::Handle<tw::Text> kartHealth;
    tw::Handle<tw::GameObject> eliminatorImg;
    tw::Handle<tw::Image> Flag;

    // `num` is the kart's flag image; the row copies the picture it shows now.
    void SetItem(const std::string& playerName, int position, glm::vec4 textColor, const tw::Image* num,
                 int health);
    void SetEliminated();
};
