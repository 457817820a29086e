#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tw {

class Scene;
using SceneBuilder = std::function<void(Scene&)>;

// Scenes are built by registered builder functions and loaded by name, ignoring letter case.
class SceneManager {
  public:
    static void Register(const std::string& name, SceneBuilder builder);
    static bool IsRegistered(const std::string& name);
    static std::vector<std::string> RegisteredNames();

    // Replaces the current scene at the end of the frame. Unknown names log an error.
    static void LoadScene(const std::string& name);
    // Replaces the current scene now (start-up and tests). Called from inside a frame (a callback of
    // the scene being replaced), the old scene is emptied at once but kept until the frame ends, so
    // the walk or physics step that made the call unwinds over live memory.
    static bool LoadSceneNow(const std::string& name);

    // Held by the engine for the length of a frame: scenes replaced meanwhile are freed at its end.
    class FrameScope {
      public:
        FrameScope();
        ~FrameScope();
        FrameScope(const FrameScope&) = delete;
        FrameScope& operator=(const FrameScope&) = delete;
    };
    // Applies a load requested this frame; called by the engine at the end of the frame.
    static void ApplyPendingLoad();
    static bool HasPendingLoad();

    static Scene* ActiveScene();
    static std::string ActiveSceneName();
    static int LoadCount();

    // Drops the current scene and every registration (between tests).
    static void Reset();
};

}  // namespace tw
