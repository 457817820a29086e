#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/gfx/TextAlign.h"

namespace tw {

// One step of the 2D pass, in screen pixels (origin top left). The UI side fills these in and the
// GL side carries them out; the two never include each other, because the UI's picture widget and
// the backend's pixel buffer are both called Image.
struct UiDrawCommand {
    enum class Kind { Rect, Picture, Text, Clip };
    enum class FillMode { Full, Horizontal, Vertical, Radial };

    Kind kind = Kind::Rect;
    glm::vec4 rect{0.0f};  // x, y, width, height; for Clip a negative width ends clipping
    glm::vec4 color{1.0f};
    float cornerRadius = 0.0f;
    FillMode fill = FillMode::Full;
    float fillAmount = 1.0f;
    std::string name;   // the picture's name, or the text
    float size = 0.0f;  // text size in pixels
    bool bold = false;
    TextAlign align = TextAlign::Centre;  // text: against the rectangle's left, middle or right
    bool outline = false;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 0.85f};
    float outlineSize = 0.0f;
};

// What the UI side needs to know of the GL side to lay things out.
class UiMetrics {
  public:
    virtual ~UiMetrics() = default;
    virtual glm::vec2 MeasureText(const std::string& utf8, float size, bool bold) const = 0;
    // Pixel size of the picture of that name; zero for a name that is drawn as a plain panel.
    virtual glm::ivec2 PictureSize(const std::string& name) = 0;
};

}  // namespace tw
