#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/gfx/GlContext.h"

union SDL_Event;

namespace tw {

struct WindowDesc {
    std::string title = "Tarnwheel";
    int width = 1280;
    int height = 720;
    bool hidden = false;
    bool resizable = true;
    // Use SDL's offscreen video driver (a GL context through EGL, no display server).
    // Takes effect only if SDL's video is not running yet.
    bool offscreen = false;
    bool vsync = true;
    GlApi api = GlApi::Auto;
    // A depth (and stencil) buffer on the window's own framebuffer. A renderer that draws its
    // depth-tested world offscreen and only flat 2D into the window turns it off: a software
    // rasteriser then takes its fast path for that 2D drawing.
    bool depthBuffer = true;
};

// The game's one window and its GL context. Owns SDL's video subsystem while alive.
class Window {
  public:
    // Null (and the reason in `error`) when no window with a usable context can be made. The first
    // call also has big heap blocks given pages of their own, which the driver's come-and-go
    // buffers need to be handed back (see Window.cpp).
    static std::unique_ptr<Window> Create(const WindowDesc& desc, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    GlContext& Context() { return *context_; }
    const GlFunctions& Gl() const { return context_->Gl(); }

    // Window size in screen coordinates; on high-density displays the drawable (in pixels,
    // what GL renders into) is larger.
    glm::ivec2 Size() const;
    glm::ivec2 DrawableSize() const;
    float PixelScale() const;

    // Desktop fullscreen (F11). False when the platform refuses.
    bool SetFullscreen(bool on);
    bool ToggleFullscreen() { return SetFullscreen(!IsFullscreen()); }
    bool IsFullscreen() const;

    void Show();
    void Hide();
    // False while hidden or minimised: skip rendering, keep every GL resource.
    bool IsVisible() const { return shown_ && !minimised_; }
    // Window events for this window update visibility and ask for a redraw; true when the
    // event belonged to this window.
    bool HandleEvent(const SDL_Event& event);
    // True once after the window was shown, exposed or resized: draw even if nothing moved.
    bool TakeRedrawRequest();

    bool SetVsync(bool on);
    void SwapBuffers();
    uint32_t Id() const;
    SDL_Window* Handle() const { return window_; }

    struct Key {
        explicit Key() = default;
    };
    explicit Window(Key) {}

  private:
    SDL_Window* window_ = nullptr;
    std::unique_ptr<GlContext> context_;
    bool shown_ = true;
    bool minimised_ = false;
    bool redraw_ = true;
};

}  // namespace tw
