#pragma once
#include <glm/vec2.hpp>

namespace tw {

// A component on a widget's object that narrows the widget's hit test: a point the widget's
// rectangle takes counts only when every such component on the object accepts it too.
class HitTestFilter {
  public:
    virtual ~HitTestFilter() = default;
    virtual bool IsRaycastLocationValid(glm::vec2 screenPoint) const = 0;
};

}  // namespace tw
