#pragma once
#include <memory>
#include <string>

#include "engine/gfx/GlFunctions.h"

struct SDL_Window;

namespace tw {

// Which flavour of GL a context speaks. Auto tries desktop 3.3 core first, then ES 3.0.
enum class GlApi { Auto, DesktopCore, Es };

// An OpenGL context on an SDL window plus its function table.
class GlContext {
  public:
    // Sets the SDL attributes for `api`; must come before the window is created, because
    // some drivers pick the window's pixel format from them. Without `depth` the window's own
    // framebuffer has colour only.
    static void PrepareAttributes(GlApi api, bool depth = true);
    // `api` is DesktopCore or Es (the window was created after PrepareAttributes(api)).
    static std::unique_ptr<GlContext> Create(SDL_Window* window, GlApi api, std::string* error);

    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    GlApi Api() const { return api_; }
    const GlFunctions& Gl() const { return gl_; }
    // The first lines of every shader: the #version line (and precision for ES).
    const char* ShaderHeader() const;
    // "renderer / version" as the driver reports them, for the log.
    std::string Description() const;
    bool MakeCurrent();

    struct Key {
        explicit Key() = default;
    };
    explicit GlContext(Key) {}

  private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    GlApi api_ = GlApi::DesktopCore;
    GlFunctions gl_;
};

}  // namespace tw
