#include "engine/gfx/Window.h"

#include <SDL.h>

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/Log.h"

namespace tw {
namespace {

// Blocks at least this big get pages of their own from the system, handed back when freed.
constexpr int kOwnPagesFrom = 1 << 20;

// A software rasteriser keeps textures, render targets and buffers in the process's own heap,
// and they come and go: the world's picture is remade whenever the render scale moves, meshes
// and pictures are built in big temporary arrays. By default glibc raises its threshold for
// giving a block pages of its own each time such a block is freed, so every later one is carved
// from the heap, and the holes they leave keep the heap at its high-water mark (some 12 MB in
// a one-minute race). A fixed threshold keeps big blocks out of the heap. Set once per process,
// unless the environment already chose one.
void KeepBigBlocksOutOfTheHeap() {
#if defined(__GLIBC__)
    static const bool applied = [] {
        if (std::getenv("MALLOC_MMAP_THRESHOLD_")) return false;
        return mallopt(M_MMAP_THRESHOLD, kOwnPagesFrom) == 1;
    }();
    (void)applied;
#endif
}

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowDesc& desc, std::string* error) {
    KeepBigBlocksOutOfTheHeap();
    if (desc.offscreen && SDL_WasInit(SDL_INIT_VIDEO) == 0) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("cannot start video: ") + SDL_GetError();
        return nullptr;
    }
    auto window = std::make_unique<Window>(Key{});
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.hidden) flags |= SDL_WINDOW_HIDDEN;
    window->shown_ = !desc.hidden;

    std::string reasons;
    for (GlApi api : {GlApi::DesktopCore, GlApi::Es}) {
        if (desc.api != GlApi::Auto && desc.api != api) continue;
        GlContext::PrepareAttributes(api, desc.depthBuffer);
        // A fresh window per attempt: the pixel format may depend on the context flavour.
        SDL_Window* handle = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                              SDL_WINDOWPOS_CENTERED, desc.width, desc.height, flags);
        if (!handle) {
            reasons += std::string(reasons.empty() ? "" : "; ") + "window: " + SDL_GetError();
            continue;
        }
        std::string why;
        auto context = GlContext::Create(handle, api, &why);
        if (!context) {
            reasons +=
                std::string(reasons.empty() ? "" : "; ") + (api == GlApi::Es ? "ES 3.0: " : "GL 3.3: ") + why;
            SDL_DestroyWindow(handle);
            continue;
        }
        window->window_ = handle;
        window->context_ = std::move(context);
        break;
    }
    if (!window->window_) {
        if (error) *error = reasons.empty() ? "no GL flavour allowed" : reasons;
        // The destructor releases the video subsystem.
        return nullptr;
    }
    window->SetVsync(desc.vsync);
    Log::Info("GL context: " + window->context_->Description());
    return window;
}

Window::~Window() {
    // The context goes before its window, and both before video shuts down. Left to the member's
    // own destruction, it would be released last.
    context_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::Size() const {
    glm::ivec2 size{0, 0};
    SDL_GetWindowSize(window_, &size.x, &size.y);
    return size;
}

glm::ivec2 Window::DrawableSize() const {
    glm::ivec2 size{0, 0};
    SDL_GL_GetDrawableSize(window_, &size.x, &size.y);
    return size;
}

// Drawable pixels per window unit: 2560 over 1280 gives 2. A window without width yields 1,
// avoiding a division by zero.
float Window::PixelScale() const {
    const glm::ivec2 window = Size();
    if (window.x <= 0) return 1.0f;
    return static_cast<float>(DrawableSize().x) / static_cast<float>(window.x);
}

bool Window::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Error(std::string("cannot change fullscreen: ") + SDL_GetError());
        return false;
    }
    redraw_ = true;
    return true;
}

bool Window::IsFullscreen() const {
    // SDL's desktop flag includes the bit for exclusive fullscreen, so this test is true for
    // either kind.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// The flags change at once, so IsVisible is right before SDL's own event arrives.
void Window::Show() {
    SDL_ShowWindow(window_);
    shown_ = true;
    minimised_ = false;
    redraw_ = true;
}

void Window::Hide() {
    SDL_HideWindow(window_);
    shown_ = false;
}

bool Window::HandleEvent(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT || event.window.windowID != Id()) return false;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
            shown_ = true;
            redraw_ = true;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            shown_ = false;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            minimised_ = false;
            redraw_ = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        // SDL sends SIZE_CHANGED for resizes made by the program as well as by the user.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            redraw_ = true;
            break;
        default:
            break;
    }
    // Window events not handled above still count as this window's.
    return true;
}

// Several requests between two calls merge into one. The flag starts out true, so the first frame
// is drawn.
bool Window::TakeRedrawRequest() {
    const bool wanted = redraw_;
    redraw_ = false;
    return wanted;
}

bool Window::SetVsync(bool on) {
    return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
}

void Window::SwapBuffers() {
    if (IsVisible()) SDL_GL_SwapWindow(window_);
}

uint32_t Window::Id() const {
    return SDL_GetWindowID(window_);
}

}  // namespace tw
