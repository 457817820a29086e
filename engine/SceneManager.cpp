/*
 * Holds a table of scene builders keyed by lower-cased name, plus the one active scene, in
 * file-level state that the static methods share. A deferred load just records a name; applying it
 * takes the same path as an immediate load: empty the old scene, create a new one, adopt the
 * survivors, run the builder. While a frame scope is open, replaced scenes are parked and freed
 * when the outermost scope closes.
 */
#include "engine/SceneManager.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <vector>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace tw {
namespace {
struct Registration {
    std::string name;
    SceneBuilder builder;
};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// A function-local static is built on first use, so a registration made during static
// initialisation finds the map ready.
std::map<std::string, Registration>& Registry() {
    static std::map<std::string, Registration> registry;
    return registry;
}
std::unique_ptr<Scene> g_active;
std::vector<std::unique_ptr<Scene>> g_replaced;  // emptied scenes kept until the frame ends
int g_frameDepth = 0;
std::optional<std::string> g_pending;
int g_loadCount = 0;
}  // namespace

void SceneManager::Register(const std::string& name, SceneBuilder builder) {
    // Names differing just in case share an entry: "Menu" then "MENU" leaves one, spelled "MENU".
    Registry()[Lower(name)] = {name, std::move(builder)};
}

bool SceneManager::IsRegistered(const std::string& name) {
    return Registry().count(Lower(name)) != 0;
}

std::vector<std::string> SceneManager::RegisteredNames() {
    std::vector<std::string> names;
    for (auto& [_, r] : Registry()) names.push_back(r.name);
    return names;
}

void SceneManager::LoadScene(const std::string& name) {
    if (!IsRegistered(name)) {
        Log::Error("Scene '" + name +
                   "' couldn't be loaded because it has not been added to the build settings");
        return;
    }
    g_pending = name;
}

bool SceneManager::LoadSceneNow(const std::string& name) {
    auto it = Registry().find(Lower(name));
    if (it == Registry().end()) {
        Log::Error("Scene '" + name +
                   "' couldn't be loaded because it has not been added to the build settings");
        return false;
    }
    // Drops a request made before this load; one made later, by an unload callback or the builder,
    // stays pending.
    g_pending.reset();
    std::vector<std::shared_ptr<GameObject>> survivors;
    if (g_active) survivors = g_active->Unload();
    if (g_frameDepth > 0 && g_active) g_replaced.push_back(std::move(g_active));
    g_active.reset();
    auto scene = std::make_unique<Scene>(it->second.name);
    Scene& ref = *scene;
    // Made active before the builder runs, so ActiveScene() called in it gives the new scene.
    g_active = std::move(scene);
    Time::timeSinceLevelLoad = 0.0;
    ++g_loadCount;
    {
        // Survivors and newly built objects wait together; waking resumes when this block closes.
        WakeBatch batch(ref);
        for (auto& s : survivors) ref.Adopt(std::move(s));
        SceneBuilder builder = it->second.builder;  // a builder may register scenes
        builder(ref);
    }
    return true;
}

void SceneManager::ApplyPendingLoad() {
    if (!g_pending) return;
    const std::string name = *g_pending;
    g_pending.reset();
    LoadSceneNow(name);
}

bool SceneManager::HasPendingLoad() {
    return g_pending.has_value();
}

Scene* SceneManager::ActiveScene() {
    return g_active.get();
}

std::string SceneManager::ActiveSceneName() {
    return g_active ? g_active->name() : std::string();
}

int SceneManager::LoadCount() {
    return g_loadCount;
}

SceneManager::FrameScope::FrameScope() {
    ++g_frameDepth;
}

SceneManager::FrameScope::~FrameScope() {
    if (--g_frameDepth == 0) g_replaced.clear();
}

// The frame depth is left alone, since an open FrameScope will still decrement it.
void SceneManager::Reset() {
    g_pending.reset();
    g_active.reset();
    g_replaced.clear();
    Registry().clear();
    g_loadCount = 0;
}

}  // namespace tw
