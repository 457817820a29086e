#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderScale.h"
#include "engine/render/Renderer.h"

namespace tw {

class Window;

// Pixels read back from the window: RGBA, rows from the top.
struct FramePixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Draws a scene into a window with the GL backend. Each frame: every enabled camera in depth
// order, render-target cameras (the minimap) first, each drawing the mesh renderers its culling
// mask takes that lie in its view, opaque ones nearest first and translucent ones after, farthest
// first; then the world sprites and the 3D labels over what they hang on, the OnGUI pictures (render targets
// by name, or pictures by name), and every widget in drawing order.
//
// The UI is laid out on Device's screen size and stretched over the drawable, so the two should be
// kept equal (the desktop runner does). GL resources live as long as the renderer, which must not
// outlive its window.
class SceneRenderer : public Renderer {
  public:
    explicit SceneRenderer(Window& window);
    ~SceneRenderer() override;
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // False when the shaders did not build; nothing is drawn then.
    bool IsValid() const;
    void RenderFrame(Scene& scene) override;
    // The frame last drawn, as long as the buffers have not been swapped since.
    bool SaveScreenshot(const std::string& path) override;
    FramePixels ReadFrame() const;
    // Waits until GL has drawn everything asked of it. The frame drawn last is then done, and what
    // it cost goes to the automatic render scale: the time from when work on it began to now.
    void Finish() override;
    // Work on the next frame (input, game logic, drawing) begins now; whatever time passed since
    // the frame before was done was spent waiting and is no part of a frame's cost. Without it a
    // frame's work begins when the one before was done, which is right for a loop that never waits.
    void BeginFrameWork() override;

    // How much of the window the 3D world is drawn at (full size unless set otherwise). Below full
    // size the world goes to an offscreen picture first, stretched over the window with linear
    // filtering; the UI is drawn at the window's own size either way.
    RenderScale& Scale();
    const RenderScale& Scale() const;
    float WorldScale() const override { return Scale().Current(); }

    // Where pictures are looked for as <name>.png before they are drawn from their name.
    void SetSpriteDirectory(const std::string& directory);

    struct Stats {
        int cameras = 0;
        int drawCalls = 0;  // 3D
        int triangles = 0;
        int culled = 0;  // mesh renderers left out by the view test
        int widgets = 0;
        int labels = 0;
        int sprites = 0;  // world sprites drawn
        int uiBatches = 0;
        float renderScale = 1.0f;  // what the 3D world was drawn at
    };
    const Stats& LastFrame() const;

    // What the renderer keeps, in bytes. GPU figures are what the driver holds for it (in main
    // memory on a software rasteriser), mipmap levels included.
    struct MemoryUse {
        std::size_t meshBytes = 0;
        std::size_t meshCpuBytes = 0;  // the scene's own copies of the meshes drawn, which it keeps
        std::size_t atlasCpuBytes = 0;
        std::size_t atlasGpuBytes = 0;
        std::size_t textureBytes = 0;  // pictures too big for an atlas
        std::size_t targetBytes = 0;   // colour and depth
        std::size_t fontCpuBytes = 0;
        std::size_t fontGpuBytes = 0;
    };
    MemoryUse Memory() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tw
