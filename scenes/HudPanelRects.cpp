/*
 * Collects the screen rectangles of what a HUD panel shows, and walks the panel's objects again
 * only when a value noted by the last walk is found to differ. AppendTo works out the panel's
 * surroundings with Top and asks Unchanged whether the kept lists still match; if not, it clears
 * them and runs Collect with a Recorder that fills them. Collect hands a Within down from parent
 * to child, so each rectangle builds on the one above it. Unchanged relies on objects_ being in
 * the order of that walk. Fresh runs the same Collect without a Recorder and keeps nothing.
 */
#include "scenes/HudPanelRects.h"

#include <bit>
#include <cstring>

#include "engine/Device.h"
#include "engine/GameObject.h"
#include "tracking/HealthBarFollow.h"

using Within = HudPanelRects::Within;

namespace {

// Flattens the five vectors into ten plain floats, which have no padding between them, so that two
// layouts can be compared with one memcmp. The Recorder and Unchanged both go through here, so the
// order of the parts agrees on both sides.
void LayoutOf(const tw::Widget& w, float out[10]) {
    const glm::vec2 parts[5] = {w.anchorMin, w.anchorMax, w.pivot, w.anchoredPosition, w.sizeDelta};
    for (int i = 0; i < 5; ++i) {
        out[2 * i] = parts[i].x;
        out[2 * i + 1] = parts[i].y;
    }
}

// Compares bits rather than values: a NaN equals itself, where == would force a new walk every
// frame, and 0.0 differs from -0.0, which costs no more than one needless walk.
bool SameBits(float a, float b) {
    return std::bit_cast<unsigned>(a) == std::bit_cast<unsigned>(b);
}

bool SameBits(const tw::Rect& a, const tw::Rect& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.width, b.width) &&
           SameBits(a.height, b.height);
}

// The parent rectangle counts only when there is a parent widget; without one it was never filled
// from anything.
bool SameWithin(const Within& a, const Within& b) {
    return a.canvas == b.canvas && SameBits(a.scale, b.scale) && SameBits(a.canvasRect, b.canvasRect) &&
           a.parentWidget == b.parentWidget && (!a.parentWidget || SameBits(a.parentRect, b.parentRect));
}

// What the panel's own rectangles are worked out in, from the objects above it.
Within Top(const tw::GameObject& panel) {
    // Without a canvas above, the scale stays 1 and the rectangle is the whole screen. A canvas on
    // the panel itself is not looked for here, as the search starts at the parent; OwnCanvas picks
    // that one up.
    Within w;
    w.canvasRect = {0, 0, static_cast<float>(tw::Device::screenWidth()),
                    static_cast<float>(tw::Device::screenHeight())};
    if (const tw::GameObject* parent = panel.parent()) {
        if (const tw::Canvas* c = parent->GetComponentInParent<tw::Canvas>()) {
            w.canvas = c;
            w.scale = c->ScaleFactor();
            w.canvasRect = c->CanvasRect();
        }
        if (const tw::Widget* pw = parent->GetComponent<tw::Widget>()) {
            w.parentWidget = true;
            w.parentRect = pw->CanvasRect();
        }
    }
    return w;
}

}  // namespace

// Notes what the walk reads, in the order it reads it.
class HudPanelRects::Recorder {
  public:
    explicit Recorder(HudPanelRects& kept) : kept_(kept) {}
    bool complete = true;  // every read was noted

    // Must be called before Canvas, Widget or Children for the same object. It returns an index
    // and not a pointer, because objects_ can reallocate while the objects below are being noted.
    size_t Object(const tw::GameObject& o) {
        ObjectSeen seen{&o,
                        static_cast<unsigned>(kept_.components_.size()),
                        static_cast<unsigned>(o.components().size()),
                        0,
                        0,
                        false};
        for (const auto& c : o.components())
            kept_.components_.push_back({c.get(), &typeid(*c), c->IsDestroyed()});
        kept_.objects_.push_back(seen);
        return kept_.objects_.size() - 1;
    }
    // An object whose entry isn't found clears `complete`. The rectangles of that walk still serve
    // the current frame, but valid_ stays false and the next frame walks again.
    void Canvas(const tw::GameObject& o, const tw::Canvas& canvas) {
        ComponentSeen* seen = Find(o, &canvas);
        if (!seen) {
            complete = false;
            return;
        }
        seen->canvas = static_cast<int>(kept_.canvases_.size());
        kept_.canvases_.push_back({&canvas, canvas.referenceResolution, canvas.matchWidthOrHeight,
                                   canvas.matchShorterSide, canvas.fitReference});
    }
    // `c` finds the entry, as that is the pointer Object stored, and `w` supplies the values.
    void Widget(const tw::GameObject& o, const tw::Component& c, const tw::Widget& w) {
        ComponentSeen* seen = Find(o, &c);
        if (!seen) {
            complete = false;
            return;
        }
        seen->widget = static_cast<int>(kept_.widgets_.size());
        WidgetSeen ws{&w, {}, w.color.a, w.isActiveAndEnabled()};
        LayoutOf(w, ws.layout);
        kept_.widgets_.push_back(ws);
    }
    // Children that are off or destroyed are noted too, although Collect skips them, since
    // switching one on has to show up as a change.
    void Children(size_t object) {
        ObjectSeen& seen = kept_.objects_[object];
        const auto& children = seen.object->children();
        seen.walkedChildren = true;
        seen.firstChild = static_cast<unsigned>(kept_.children_.size());
        seen.children = static_cast<unsigned>(children.size());
        for (const tw::GameObject* child : children)
            kept_.children_.push_back({child, child->activeSelf(), child->IsDestroyed()});
    }

  private:
    // The entry of one of the components of the object noted last.
    ComponentSeen* Find(const tw::GameObject& o, const tw::Component* c) {
        // Only the object noted last can be searched, so a walk has to note an object's canvas and
        // widgets before it goes down into the children.
        if (kept_.objects_.empty() || kept_.objects_.back().object != &o) return nullptr;
        const ObjectSeen& seen = kept_.objects_.back();
        for (unsigned j = 0; j < seen.components; ++j)
            if (kept_.components_[seen.firstComponent + j].component == c)
                return &kept_.components_[seen.firstComponent + j];
        return nullptr;
    }
    HudPanelRects& kept_;
};

namespace {

// `w` is a copy, so a canvas found here affects this object and those below it but not its
// siblings. The canvas is noted before anything is worked out from it.
Within OwnCanvas(const tw::GameObject& o, Within w, HudPanelRects::Recorder* note) {
    if (const tw::Canvas* c = o.GetComponent<tw::Canvas>()) {
        if (note) note->Canvas(o, *c);
        if (c != w.canvas) {
            w.canvas = c;
            w.scale = c->ScaleFactor();
            w.canvasRect = c->CanvasRect();
        }
    }
    return w;
}

// The screen rectangles of the visible widgets in o and below, each one's ScreenRect() built on
// its parent's rectangle rather than from the canvas down again. o is active in the hierarchy.
void Collect(const tw::GameObject& o, const Within& within, std::vector<tw::Rect>& out,
             HudPanelRects::Recorder* note) {
    // Noted ahead of the health bar test, so that a HealthBarFollow added or removed later changes
    // the component list and is noticed. For a health bar walkedChildren stays false.
    const size_t seen = note ? note->Object(o) : 0;
    // The health bars over the karts travel with their labels.
    if (o.GetComponent<HealthBarFollow>()) return;
    const Within here = OwnCanvas(o, within, note);
    // A widget on the parent object wins even when this object has a canvas of its own; the canvas
    // rectangle is used only when the parent has no widget.
    const tw::Rect parentRect = within.parentWidget ? within.parentRect : here.canvasRect;
    // Cleared for the children: below an object with no widget, they are placed in the canvas
    // rectangle, not in that of a widget further up.
    Within below = here;
    below.parentWidget = false;
    const float screenWidth = static_cast<float>(tw::Device::screenWidth()),
                screenHeight = static_cast<float>(tw::Device::screenHeight());
    for (const auto& c : o.components()) {
        const tw::Widget* w = c->As<tw::Widget>();
        if (!w || w->IsDestroyed()) continue;
        if (note) note->Widget(o, *c, *w);
        const tw::Rect cr = w->CanvasRectIn(parentRect);
        // The first widget that isn't destroyed becomes the children's parent rectangle, even if
        // it is switched off or clear and so adds nothing to `out`.
        if (!below.parentWidget) {
            below.parentWidget = true;
            below.parentRect = cr;
        }
        // Canvas units become screen pixels here. At scale 2 a rectangle at 10, 20 of size 100 by
        // 50 becomes 20, 40 of size 200 by 100.
        const float s = here.scale;
        const tw::Rect r{cr.x * s, cr.y * s, cr.width * s, cr.height * s};
        // On a 1920 by 1080 screen this means at least 1824 by 1026 pixels. A spanning widget with
        // alpha 0.05 or more is still kept as a panel.
        const bool fullScreen = r.width >= screenWidth * 0.95f && r.height >= screenHeight * 0.95f;
        // A clear holder spanning the screen is no panel; its contents are.
        if (w->isActiveAndEnabled() && r.width > 0 && r.height > 0 && !(fullScreen && w->color.a < 0.05f))
            out.push_back(r);
    }
    if (note) note->Children(seen);
    for (const tw::GameObject* child : o.children())
        if (child->activeSelf() && !child->IsDestroyed()) Collect(*child, below, out, note);
}

}  // namespace

void HudPanelRects::Fresh(const tw::GameObject& panel, std::vector<tw::Rect>& out) {
    if (!panel.activeInHierarchy()) return;
    Collect(panel, Top(panel), out, nullptr);
}

// Adds to whatever `out` already holds. While the panel is off the kept lists are left alone, and
// they are compared again once it is back on.
void HudPanelRects::AppendTo(const tw::GameObject& panel, std::vector<tw::Rect>& out) {
    reused_ = false;
    if (!panel.activeInHierarchy()) return;
    const Within top = Top(panel);
    if (Unchanged(panel, top)) {
        reused_ = true;
    } else {
        // Stays false until the walk has ended with every read noted, so half-filled lists are
        // never compared.
        valid_ = false;
        objects_.clear();
        components_.clear();
        widgets_.clear();
        canvases_.clear();
        children_.clear();
        rects_.clear();
        panel_ = &panel;
        top_ = top;
        screenWidth_ = tw::Device::screenWidth();
        screenHeight_ = tw::Device::screenHeight();
        Recorder note(*this);
        Collect(panel, top, rects_, &note);
        valid_ = note.complete;
    }
    out.insert(out.end(), rects_.begin(), rects_.end());
}

bool HudPanelRects::Unchanged(const tw::GameObject& panel, const Within& top) {
    if (!valid_ || &panel != panel_ || screenWidth_ != tw::Device::screenWidth() ||
        screenHeight_ != tw::Device::screenHeight() || !SameWithin(top, top_))
        return false;
    // Every frame, the shape of the panel: which objects are there and shown, and which
    // components they carry. In the order the walk met them, so every object looked at is known to
    // be still where the walk found it (the panel itself, or a child checked just before) and so
    // still alive.
    for (const ObjectSeen& seen : objects_) {
        // Only pointers are compared here. A kept component is not read through until the live
        // list has been found to hold that same pointer.
        const auto& components = seen.object->components();
        if (components.size() != seen.components) return false;
        for (unsigned j = 0; j < seen.components; ++j)
            if (components[j].get() != components_[seen.firstComponent + j].component) return false;
        if (!seen.walkedChildren) continue;
        const auto& children = seen.object->children();
        if (children.size() != seen.children) return false;
        for (unsigned k = 0; k < seen.children; ++k) {
            const ChildSeen& cs = children_[seen.firstChild + k];
            const tw::GameObject* child = children[k];
            if (child != cs.object || child->activeSelf() != cs.activeSelf ||
                child->IsDestroyed() != cs.destroyed)
                return false;
        }
    }
    // Then this frame's part of the components themselves: their classes, and the widgets' and
    // canvases' values.
    const size_t n = components_.size(), part = part_;
    // Moves on before comparing, so each call that gets this far takes the next part. With 10
    // components the four parts are 0-1, 2-4, 5-6 and 7-9: each part ends where the next begins,
    // so none is missed or compared twice.
    part_ = (part_ + 1) % kParts;
    for (size_t i = n * part / kParts; i < n * (part + 1) / kParts; ++i) {
        const ComponentSeen& cs = components_[i];
        const tw::Component* c = cs.component;
        // Comes before the widget and canvas reads: a component of another class may have been
        // created at the same address, and the kept widget pointer would then mean nothing.
        if (&typeid(*c) != cs.type || c->IsDestroyed() != cs.destroyed) return false;
        if (cs.widget >= 0) {
            const WidgetSeen& ws = widgets_[static_cast<size_t>(cs.widget)];
            float layout[10];
            LayoutOf(*ws.widget, layout);
            if (std::memcmp(layout, ws.layout, sizeof layout) != 0 ||
                !SameBits(ws.widget->color.a, ws.alpha) || ws.widget->isActiveAndEnabled() != ws.on)
                return false;
        }
        if (cs.canvas >= 0) {
            const CanvasSeen& k = canvases_[static_cast<size_t>(cs.canvas)];
            if (!SameBits(k.canvas->referenceResolution.x, k.referenceResolution.x) ||
                !SameBits(k.canvas->referenceResolution.y, k.referenceResolution.y) ||
                !SameBits(k.canvas->matchWidthOrHeight, k.matchWidthOrHeight) ||
                k.canvas->matchShorterSide != k.matchShorterSide || k.canvas->fitReference != k.fitReference)
                return false;
        }
    }
    return true;
}
