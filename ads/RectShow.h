#pragma once
#include "engine/Component.h"

// On a panel that shows the medium rectangle: while the panel is open the rectangle replaces the
// top-right banner.
class RectShow : public tw::Component {
  public:
    void OnEnable() override;
    void OnDisable() override;
};
