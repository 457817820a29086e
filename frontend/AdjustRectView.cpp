/*
 * Turns the count of won levels into a horizontal offset for the content panel, overwriting its
 * position whenever it is enabled.
 */
#include "frontend/AdjustRectView.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/Widget.h"
#include "frontend/DragScroll.h"
#include "race/PlayerData.h"

// No levels won gives 676, one gives 0 and three give -1352.
float AdjustRectView::PositionFor(int levelsCompleted) {
    // In 64-bit integers first: a damaged store value must not overflow on the way.
    const long long x = static_cast<long long>(kItemSpacing) * (1 - static_cast<long long>(levelsCompleted));
    return static_cast<float>(x);
}

void AdjustRectView::OnEnable() {
    auto* panel = GetComponent<tw::Widget>();
    if (!panel) return;
    float x = PositionFor(PlayerData::LevelsCompleted());
    // std::clamp needs its limits in order, so a reversed range is ignored.
    if (const DragScroll* range = gameObject().GetComponentInParent<DragScroll>();
        range && range->minX <= range->maxX)
        x = std::clamp(x, range->minX, range->maxX);
    panel->anchoredPosition = {x, 0.0f};
}
