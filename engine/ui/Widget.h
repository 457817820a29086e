#pragma once
#include <glm/glm.hpp>

#include "engine/Component.h"

namespace tw {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

struct PointerEvent {
    int pointerId = 0;
    glm::vec2 position{0.0f};
};

class Canvas;

// A rectangle on a canvas. Screen space has its origin at the top left, y down; anchors and pivot
// are fractions of the parent rectangle (0,0 top left), sizes and offsets are in canvas units.
class Widget : public Component {
  public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};
    glm::vec4 color{1.0f};
    bool raycastTarget = false;

    // Anchors everything to a point of the parent, e.g. SetAnchor({1, 0}) for the top-right corner.
    void SetAnchor(glm::vec2 anchorAndPivot);
    void Stretch();  // fill the parent

    Canvas* canvas() const;
    Rect CanvasRect() const;  // in canvas units
    // Where this widget sits within a parent rectangle (canvas units): CanvasRect() is this of
    // the parent widget's CanvasRect(), or of the canvas's rectangle when the parent has no widget.
    Rect CanvasRectIn(const Rect& parentRect) const;
    Rect ScreenRect() const;  // in screen pixels
    virtual bool HitTest(glm::vec2 screenPoint) const { return ScreenRect().Contains(screenPoint); }

    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
};

// Root of a screen-space UI; scales from its reference resolution to the screen.
class Canvas : public Component {
  public:
    glm::vec2 referenceResolution{1280.0f, 720.0f};
    float matchWidthOrHeight = 0.5f;  // 0 width, 1 height
    // Scale by the screen's shorter side against the reference's shorter side instead, so a margin
    // or a button is as big on a tall phone as on a wide one and the canvas's shorter side is
    // always the reference's.
    bool matchShorterSide = false;
    // Scale so the whole reference rectangle fits the screen: the canvas is at least the reference
    // in both directions, so a screen laid out for the reference keeps every widget on the screen
    // and apart at any window shape, the spare room going to the edges.
    bool fitReference = false;
    int sortingOrder = 0;

    float ScaleFactor() const;
    Rect CanvasRect() const;  // (0, 0, screen size / scale)
};

}  // namespace tw
