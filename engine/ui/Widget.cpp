/*
 * Lays out widgets by resolving anchors, pivot, offset and size against a parent rectangle,
 * recursing up through parent widgets to the canvas or, without one, the screen. That work is done
 * in canvas units; ScreenRect multiplies the result by the canvas's scale factor to get pixels.
 * Nothing is cached, so a changed anchor or screen size shows in the next call.
 */
#include "engine/ui/Widget.h"

#include <algorithm>
#include <cmath>

#include "engine/Device.h"
#include "engine/GameObject.h"

namespace tw {

void Widget::SetAnchor(glm::vec2 a) {
    anchorMin = anchorMax = pivot = a;
}

void Widget::Stretch() {
    anchorMin = glm::vec2(0.0f);
    anchorMax = glm::vec2(1.0f);
    pivot = glm::vec2(0.5f);
    anchoredPosition = glm::vec2(0.0f);
    sizeDelta = glm::vec2(0.0f);
}

Canvas* Widget::canvas() const {
    return gameObject().GetComponentInParent<Canvas>();
}

Rect Widget::CanvasRect() const {
    Rect parentRect;
    GameObject* p = gameObject().parent();
    // Only the direct parent object is asked for a widget; a plain object in between makes the
    // canvas rectangle the parent.
    Widget* parentWidget = p ? p->GetComponent<Widget>() : nullptr;
    if (parentWidget) {
        parentRect = parentWidget->CanvasRect();
    } else if (Canvas* c = canvas()) {
        parentRect = c->CanvasRect();
    } else {
        parentRect = {0, 0, static_cast<float>(Device::screenWidth()),
                      static_cast<float>(Device::screenHeight())};
    }
    return CanvasRectIn(parentRect);
}

Rect Widget::CanvasRectIn(const Rect& parentRect) const {
    const float ax0 = parentRect.x + anchorMin.x * parentRect.width;
    const float ay0 = parentRect.y + anchorMin.y * parentRect.height;
    const float ax1 = parentRect.x + anchorMax.x * parentRect.width;
    const float ay1 = parentRect.y + anchorMax.y * parentRect.height;
    // sizeDelta adds to the span between the anchors: it is the whole size when they coincide, and
    // a margin when they stretch. In a 1280x720 parent, anchors and pivot (1,0), offset (-10,10)
    // and size 200x50 give a rectangle at (1070,10).
    const glm::vec2 size(ax1 - ax0 + sizeDelta.x, ay1 - ay0 + sizeDelta.y);
    const glm::vec2 pivotPoint(ax0 + pivot.x * (ax1 - ax0) + anchoredPosition.x,
                               ay0 + pivot.y * (ay1 - ay0) + anchoredPosition.y);
    return {pivotPoint.x - pivot.x * size.x, pivotPoint.y - pivot.y * size.y, size.x, size.y};
}

Rect Widget::ScreenRect() const {
    Rect r = CanvasRect();
    const Canvas* c = canvas();
    const float s = c ? c->ScaleFactor() : 1.0f;
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

float Canvas::ScaleFactor() const {
    // This mode wins over fitReference. A 1080x2400 screen with a 1280x720 reference scales by
    // 1080/720 = 1.5. The lower bounds keep both this division and the one in CanvasRect away from
    // zero.
    if (matchShorterSide) {
        const float screenShort = static_cast<float>(std::min(Device::screenWidth(), Device::screenHeight()));
        const float referenceShort = std::max(1.0f, std::min(referenceResolution.x, referenceResolution.y));
        return std::max(1e-3f, screenShort / referenceShort);
    }
    const float w = static_cast<float>(Device::screenWidth()) / std::max(1.0f, referenceResolution.x);
    const float h = static_cast<float>(Device::screenHeight()) / std::max(1.0f, referenceResolution.y);
    if (fitReference) return std::max(1e-3f, std::min(w, h));
    // Blend in log space so that halving one side and doubling the other cancel out.
    return std::exp2(std::log2(w) * (1.0f - matchWidthOrHeight) + std::log2(h) * matchWidthOrHeight);
}

Rect Canvas::CanvasRect() const {
    const float s = ScaleFactor();
    return {0, 0, static_cast<float>(Device::screenWidth()) / s,
            static_cast<float>(Device::screenHeight()) / s};
}

}  // namespace tw
