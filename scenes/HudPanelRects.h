#pragma once
#include <typeinfo>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/Widget.h"

// The screen rectangles of the visible widgets in one HUD panel and below it (the health bars over
// the karts left out: they travel with the kart marks), as the kart marks must keep off them.
//
// Working them out walks the whole panel, so the walk also notes every value it read: the
// objects, their components and children, each widget's anchors, pivot, offset, size, alpha and
// whether it is on, each canvas's settings and the screen size. Later frames compare those values
// (a plain walk down a list) and walk the panel again when one differs. Widget fields are public
// and written from everywhere, so nothing short of reading them again can tell that one changed.
// Every frame compares the screen size, the panel's place and canvas, and the panel's shape (its
// objects, which of them are shown, their components); the components' own values are compared a
// part at a time (kParts parts), so a widget moved, resized or switched on or off inside a panel
// is seen within kParts frames. A race moves its HUD by showing and hiding objects, which is
// seen at once.
class HudPanelRects {
  public:
    static constexpr unsigned kParts = 4;

    // Appends the panel's rectangles to `out`; nothing when the panel is off.
    void AppendTo(const tw::GameObject& panel, std::vector<tw::Rect>& out);
    // The same worked out from scratch, with nothing kept.
    static void Fresh(const tw::GameObject& panel, std::vector<tw::Rect>& out);
    // Whether the last AppendTo used what it kept instead of walking the panel.
    bool reused() const { return reused_; }

    // What a widget's rectangles are worked out from: the nearest canvas at or above its object
    // (its scale, and its rectangle, or the screen's without one) and the first widget on the
    // parent object.
    struct Within {
        const tw::Canvas* canvas = nullptr;
        float scale = 1.0f;
        tw::Rect canvasRect;
        bool parentWidget = false;
        tw::Rect parentRect;  // that widget's CanvasRect
    };

    // Notes what a walk reads (the walk itself is in the source file).
    class Recorder;

  private:
    struct ObjectSeen {
        const tw::GameObject* object;
        unsigned firstComponent, components;
        unsigned firstChild, children;  // children are not looked at below a health bar
        bool walkedChildren;
    };
    struct ComponentSeen {
        const tw::Component* component;
        const std::type_info* type;
        bool destroyed;
        int widget = -1;  // index in widgets_, or -1
        int canvas = -1;  // index in canvases_, or -1
    };
    struct WidgetSeen {
        const tw::Widget* widget;
        float layout[10];  // anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta
        float alpha;
        bool on;  // isActiveAndEnabled
    };
    struct CanvasSeen {
        const tw::Canvas* canvas;
        glm::vec2 referenceResolution;
        float matchWidthOrHeight;
        bool matchShorterSide, fitReference;
    };
    struct ChildSeen {
        const tw::GameObject* object;
        bool activeSelf, destroyed;
    };
    bool Unchanged(const tw::GameObject& panel, const Within& top);

    bool valid_ = false;
    bool reused_ = false;
    unsigned part_ = 0;  // the part of the components the next frame compares
    const tw::GameObject* panel_ = nullptr;
    Within top_;
    int screenWidth_ = 0, screenHeight_ = 0;
    std::vector<ObjectSeen> objects_;
    std::vector<ComponentSeen> components_;
    std::vector<WidgetSeen> widgets_;
    std::vector<CanvasSeen> canvases_;
    std::vector<ChildSeen> children_;
    std::vector<tw::Rect> rects_;
};
