#pragma once
#include "engine/Component.h"

// On the level list's content panel: when enabled it scrolls the list so that the next level to
// play sits where the first item would, 676 canvas units per level won. The scroll stays within
// the list's drag range (a DragScroll on a parent): with every level won, or a stored count past
// the end, the last item is the one in place, never an empty stretch beyond it.
class AdjustRectView : public tw::Component {
  public:
    static constexpr int kItemSpacing = 676;
    void OnEnable() override;
    // The content's horizontal position for a count of levels won.
    static float PositionFor(int levelsCompleted);
};
