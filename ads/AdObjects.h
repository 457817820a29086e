#pragma once
#include <nlohmann/json.hpp>

namespace tw {
class Scene;
}
class GoogleAdMobController;

// The ad objects a start-up scene carries, filled in from the build settings (settings.json) as an
// editor would have saved them. They survive scene loads; a second call makes later duplicates
// that remove themselves.
GoogleAdMobController* CreateAdObjects(tw::Scene& scene, const nlohmann::json& settings);
