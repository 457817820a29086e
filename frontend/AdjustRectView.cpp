#include "frontend/AdjustRectView.h"

#include "engine/GameObject.h"
#include "engine/ui/Widget.h"
#include "race/PlayerData.h"

float AdjustRectView::PositionFor(int levelsCompleted) {
    // In 64-bit integers first: a damaged store value must not overflow on the way.
    const long long x = static_cast<long long>(kItemSpacing) * (1 - static_cast<long long>(levelsCompleted));
    return static_cast<float>(x);
}

void AdjustRectView::OnEnable() {
    if (auto* panel = GetComponent<tw::Widget>())
        panel->anchoredPosition = {PositionFor(PlayerData::LevelsCompleted()), 0.0f};
}
