#pragma once

namespace tw {
class GameObject;
class Scene;
}  // namespace tw

// The surviving object that carries the analytics components (the client's set-up and the
// level-event sender), as the splash creates it.
class AnalyticsObject {
  public:
    AnalyticsObject() = delete;
    static tw::GameObject* Create(tw::Scene& scene);
};
