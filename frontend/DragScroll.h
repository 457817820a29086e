#pragma once
#include "engine/Component.h"

// On a horizontal scrolling list: a finger or the mouse dragged across it moves its content,
// kept between minX and maxX. A press that became a drag does not count as a tap on an item.
class DragScroll : public tw::Component {
  public:
    float minX = 0.0f;
    float maxX = 0.0f;
    float dragThreshold = 18.0f;  // screen pixels before a press becomes a drag

    void Update() override;
    // The press now held or being released moved far enough to be a drag.
    bool WasDrag() const { return dragged_ && finger_ != -100; }

  private:
    int finger_ = -100;
    float travelled_ = 0.0f;
    bool dragged_ = false;
};
