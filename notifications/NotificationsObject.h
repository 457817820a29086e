#pragma once
#include <string>
#include <vector>

namespace tw {
class GameObject;
class Scene;
}  // namespace tw

// The surviving object that carries the two reminder components, with the texts of the build's
// settings.
class NotificationsObject {
  public:
    NotificationsObject() = delete;
    static tw::GameObject* Create(tw::Scene& scene, const std::vector<std::string>& reminderTexts,
                                  const std::vector<std::string>& pushMessages);
    // The same, with the texts read from contentDir/settings.json (none when it cannot be read).
    static tw::GameObject* Create(tw::Scene& scene, const std::string& contentDir);
};
