#pragma once
#include <string>
#include <vector>

#include "engine/ui/Widget.h"

namespace tw {

class Scene;

// A picture drawn by OnGUI for this frame only.
struct GuiDrawCommand {
    Rect rect;
    std::string texture;
};

class Gui {
  public:
    static void DrawTexture(const Rect& screenRect, const std::string& texture);
    static const std::vector<GuiDrawCommand>& Commands();
    static void BeginFrame();
};

// Draws a scene: cameras, then the OnGUI pictures, then the UI.
class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual void RenderFrame(Scene& scene) = 0;
    virtual bool SaveScreenshot(const std::string& path) = 0;
    // For a runner that waits between frames (for the display, or to pace them): it calls
    // BeginFrameWork as work on a frame begins and Finish once the frame is drawn, before it waits,
    // so that what a frame costs is told apart from the waiting.
    virtual void BeginFrameWork() {}
    virtual void Finish() {}
    // The part of the window's resolution the 3D world is drawn at.
    virtual float WorldScale() const { return 1.0f; }
};

// Headless: nothing is drawn; widgets and cameras keep their state for tests.
class NullRenderer : public Renderer {
  public:
    void RenderFrame(Scene&) override { ++frames_; }
    bool SaveScreenshot(const std::string&) override { return false; }
    long frames() const { return frames_; }

  private:
    long frames_ = 0;
};

}  // namespace tw
