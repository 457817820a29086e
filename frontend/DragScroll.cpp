/*
 * Follows one finger at a time: a press that begins inside the view is remembered by its id, its
 * moves shift the content, and its end sets the id back to -100.
 */
#include "frontend/DragScroll.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ui/Widgets.h"

void DragScroll::Update() {
    auto* view = GetComponent<tw::ScrollRect>();
    tw::Widget* content = view ? view->content.get() : nullptr;
    tw::Canvas* canvas = view ? view->canvas() : nullptr;
    if (!content || !canvas) return;
    const float scale = std::max(0.01f, canvas->ScaleFactor());
    for (const tw::Touch& t : tw::Input::touches()) {
        if (t.phase == tw::TouchPhase::Began) {
            if (finger_ == -100 && view->ScreenRect().Contains(t.position)) {
                finger_ = t.fingerId;
                travelled_ = 0.0f;
                dragged_ = false;
            }
            continue;
        }
        if (t.fingerId != finger_) continue;
        if (t.phase == tw::TouchPhase::Moved) {
            // Distance adds up in both directions, so 10 pixels right and 10 back make 20 and pass
            // the default threshold of 18.
            travelled_ += std::abs(t.deltaPosition.x);
            if (travelled_ >= dragThreshold) dragged_ = true;
            content->anchoredPosition.x =
                std::clamp(content->anchoredPosition.x + t.deltaPosition.x / scale, minX, maxX);
        } else if (t.phase == tw::TouchPhase::Ended || t.phase == tw::TouchPhase::Canceled) {
            // WasDrag turns false here, so a release handler must ask before this runs.
            finger_ = -100;
        }
    }
}
