#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Widget.h"

// Keeps a band of widgets at the top of a screen clear of the ad banner in its corner: where a
// shown banner would cover one of them, the whole band moves down just below it, and comes back
// when the banner goes. On a wide window the band sits beside the banner and stays put; on a
// phone held upright the banner spans most of the width and the band moves. A widget that
// something else has moved since (the layout for the window's shape) keeps its new place as its own.
class BannerClearance : public tw::Component {
  public:
    std::vector<tw::Handle<tw::Widget>> band;
    float margin = 8.0f;  // screen pixels left between the banner and the band

    void Add(tw::Widget& widget);
    void LateUpdate() override;

    // The shown banners' rectangles on the screen now.
    static std::vector<tw::Rect> BannerRects();

  private:
    std::vector<float> baseY_;
    std::vector<float> placedY_;  // where this last put each widget
};
