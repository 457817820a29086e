#pragma once
#include <vector>

#include <glm/glm.hpp>

namespace tw {

class Scene;
class Widget;

// Turns touches into pointer events on widgets: the top widget under a finger gets it.
class UiSystem {
  public:
    // Active widgets of every canvas in drawing order (lower canvases and earlier siblings first).
    static std::vector<Widget*> DrawOrder(Scene& scene);
    static Widget* HitTest(Scene& scene, glm::vec2 screenPoint);
    static void ProcessInput(Scene& scene);
    static void Reset();
};

}  // namespace tw
