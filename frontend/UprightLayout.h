#pragma once
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Widget.h"

// Lays a screen out afresh while the window is held upright (taller than wide). The canvases take
// an upright reference, so a button is as big on a tall phone as on a wide one instead of the
// landscape layout shrunk to the width, and each listed widget moves to the place given for it;
// turned back, each returns to where its builder put it. It checks the window's shape every frame,
// so a window resized across the square changes layout at once.
class UprightLayout : public tw::Component {
  public:
    // Where a widget sits in its parent: anchors, pivot, offset and size, as on a widget.
    struct Place {
        glm::vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f};
        glm::vec2 anchoredPosition{0.0f}, sizeDelta{0.0f};
    };
    // A place anchored (and pivoted) at one point of the parent.
    static Place At(glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
    // The parent's whole rectangle, less `top` and `bottom` units.
    static Place Fill(float top = 0.0f, float bottom = 0.0f);

    std::vector<tw::Handle<tw::Canvas>> canvases;
    glm::vec2 landscapeReference{1280.0f, 720.0f};
    glm::vec2 uprightReference{720.0f, 1280.0f};

    // `widget` takes `upright` while the window is upright. A caption child that covered the
    // widget keeps covering it.
    void Add(tw::Widget& widget, const Place& upright);
    void OnEnable() override;  // a panel shown held upright is laid out before it is drawn
    void Update() override;

    bool upright() const { return upright_.value_or(false); }
    // The window's shape now, upright or not.
    static bool WindowUpright();

  private:
    struct Entry {
        tw::Handle<tw::Widget> widget;
        Place landscape, upright;
    };
    void Apply(bool upright);

    std::vector<Entry> entries_;
    std::optional<bool> upright_;
};
