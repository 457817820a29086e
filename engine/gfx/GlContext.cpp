/*
 * Creates an SDL GL context for an existing window, loads its function table and deletes the
 * context on destruction. PrepareAttributes comes first, then the window, then Create.
 */
#include "engine/gfx/GlContext.h"

#include <SDL.h>

namespace tw {

void GlContext::PrepareAttributes(GlApi api, bool depth) {
    // Clears what an attempt with another API may have set.
    SDL_GL_ResetAttributes();
    const bool es = api == GlApi::Es;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, depth ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

std::unique_ptr<GlContext> GlContext::Create(SDL_Window* window, GlApi api, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<GlContext> {
        if (error) *error = why;
        return nullptr;
    };
    if (!window) return fail("no window");
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return fail(std::string("cannot create GL context: ") + SDL_GetError());

    // The new object owns the context before loading starts, so a failed load deletes it through
    // the destructor.
    auto result = std::make_unique<GlContext>(Key{});
    result->window_ = window;
    result->context_ = context;
    // Auto is treated as desktop core, so api_ never holds Auto.
    result->api_ = api == GlApi::Es ? GlApi::Es : GlApi::DesktopCore;
    std::string missing;
    // Relies on SDL_GL_CreateContext having made the context current, as looking up GL functions
    // can require that.
    if (!result->gl_.Load(&SDL_GL_GetProcAddress, &missing)) return fail("GL function missing: " + missing);
    // Desktop GL takes pixels in blue-green-red order as they are; ES 3.0 does not.
    result->gl_.bgraTextures = result->api_ == GlApi::DesktopCore;
    return result;
}

GlContext::~GlContext() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

const char* GlContext::ShaderHeader() const {
    return api_ == GlApi::Es ? "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n"
                             : "#version 330 core\n";
}

std::string GlContext::Description() const {
    auto text = [&](GLenum name) {
        const GLubyte* s = gl_.GetString(name);
        // GetString can return null, which must not reach std::string.
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_RENDERER) + " / " + text(GL_VERSION);
}

// Needed before using this context's table if another context has become current on the thread.
bool GlContext::MakeCurrent() {
    return SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) == 0;
}

}  // namespace tw
