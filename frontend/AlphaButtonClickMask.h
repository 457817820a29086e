#pragma once
#include <memory>

#include <vector>
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/HitTestFilter.h"
#include "engine/ui/Widgets.h"

// On a button with a shaped picture: a touch counts only where the picture is not transparent
// (alpha above 0.1), so taps on its clear corners reach whatever lies beneath. Without a readable
// picture the button keeps its plain rectangle.
class AlphaButtonClickMask : public tw::Component, public tw::HitTestFilter {
  public:
    static constexpr float kAlphaThreshold = 0.1f;

    tw::Handle<tw::ui::Image> _image;

    void Start() override;
    bool IsRaycastLocationValid(glm::vec2 screenPoint) const override;

    bool HasPixels() const { return width_ > 0 && height_ > 0; }
    // Alpha (0..1) of the picture at a point given as fractions of its width and height from its
    // top left, filtered between the four nearest pixels.
    float AlphaAt(glm::vec2 uv) const;

  private:
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> alpha_;  // one byte a pixel, rows from the top
};
