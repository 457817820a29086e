// The game program opens SDL (and through it sixty-odd libraries: windowing, sound servers, fonts)
// only when something first asks for a window, a sound device or a font. A headless run never does,
// so it starts without loading any of them. Every SDL entry point the engine calls is defined here:
// the first call opens the library and looks the real function up, later calls go straight to it.
// If a library cannot be opened, the calls that start something report failure (and SDL_GetError
// says why), so the engine's own error paths run; the calls that only follow a success do nothing.
//
// The handles and addresses kept here mirror the dynamic loader's own state (a library, once
// opened, stays open for the life of the process), not game state, so the engine reset leaves
// them alone.
#include <dlfcn.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <atomic>
#include <mutex>
#include <string>

namespace {

class Library {
  public:
    constexpr explicit Library(const char* soname) : soname_(soname) {}

    // The library's handle, opened on first use; null when it cannot be opened.
    void* Handle() {
        std::call_once(once_, [this] {
            handle_ = dlopen(soname_, RTLD_LAZY | RTLD_LOCAL);
            if (!handle_) {
                const char* why = dlerror();
                error_ = std::string("cannot load ") + soname_ + ": " + (why ? why : "unknown error");
            }
        });
        return handle_;
    }
    // Why it could not be opened; empty before the first attempt and after a success.
    const std::string& Error() const { return error_; }

  private:
    const char* soname_;
    std::once_flag once_;
    void* handle_ = nullptr;
    std::string error_;
};

Library g_sdl("libSDL2-2.0.so.0");
Library g_ttf("libSDL2_ttf-2.0.so.0");

// One entry point's real address, looked up on its first call.
class Entry {
  public:
    Entry(Library& library, const char* name) : library_(library), name_(name) {}

    void* Address() {
        void* address = address_.load(std::memory_order_acquire);
        if (address) return address;
        if (void* handle = library_.Handle()) address = dlsym(handle, name_);
        if (!address && &library_ == &g_ttf) ReportFontLibraryMissing();
        address_.store(address, std::memory_order_release);
        return address;
    }

  private:
    // The font calls report their errors through SDL's own error text.
    void ReportFontLibraryMissing() const {
        const std::string why =
            g_ttf.Error().empty() ? std::string("libSDL2_ttf lacks ") + name_ : g_ttf.Error();
        if (void* handle = g_sdl.Handle())
            if (void* set = dlsym(handle, "SDL_SetError"))
                reinterpret_cast<int(SDLCALL*)(const char*, ...)>(set)("%s", why.c_str());
    }

    Library& library_;
    const char* name_;
    std::atomic<void*> address_{nullptr};
};

}  // namespace

// An entry point of `library`: returns `fail` when the real function cannot be found. The header's
// declaration of `name` must match the parameters given here, or this does not compile.
#define TW_ON_DEMAND(library, fail, ret, name, params, ...)                   \
    extern "C" ret SDLCALL name params {                                      \
        static Entry entry(library, #name);                                   \
        const auto real = reinterpret_cast<decltype(&name)>(entry.Address()); \
        if (!real) return fail;                                               \
        return real(__VA_ARGS__);                                             \
    }

extern "C" const char* SDLCALL SDL_GetError(void) {
    static Entry entry(g_sdl, "SDL_GetError");
    const auto real = reinterpret_cast<decltype(&SDL_GetError)>(entry.Address());
    if (!real) return g_sdl.Error().empty() ? "SDL_GetError is missing" : g_sdl.Error().c_str();
    return real();
}

// Calls that start something: failure is reported to the caller.
TW_ON_DEMAND(g_sdl, 0u, Uint32, SDL_WasInit, (Uint32 flags), flags)
TW_ON_DEMAND(g_sdl, -1, int, SDL_InitSubSystem, (Uint32 flags), flags)
TW_ON_DEMAND(g_sdl, SDL_FALSE, SDL_bool, SDL_SetHint, (const char* name, const char* value), name, value)
TW_ON_DEMAND(g_sdl, 0, int, SDL_PollEvent, (SDL_Event * event), event)
TW_ON_DEMAND(g_sdl, nullptr, SDL_Window*, SDL_CreateWindow,
             (const char* title, int x, int y, int w, int h, Uint32 flags), title, x, y, w, h, flags)
TW_ON_DEMAND(g_sdl, nullptr, SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), window)
TW_ON_DEMAND(g_sdl, -1, int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), attr, value)
TW_ON_DEMAND(g_sdl, nullptr, void*, SDL_GL_GetProcAddress, (const char* proc), proc)
TW_ON_DEMAND(g_sdl, -1, int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context), window,
             context)
TW_ON_DEMAND(g_sdl, -1, int, SDL_GL_SetSwapInterval, (int interval), interval)
TW_ON_DEMAND(g_sdl, -1, int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), window, flags)
TW_ON_DEMAND(g_sdl, 0u, SDL_AudioDeviceID, SDL_OpenAudioDevice,
             (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
              int allowed_changes),
             device, iscapture, desired, obtained, allowed_changes)
TW_ON_DEMAND(g_sdl, nullptr, SDL_GameController*, SDL_GameControllerOpen, (int joystick_index),
             joystick_index)
TW_ON_DEMAND(g_sdl, nullptr, SDL_Surface*, SDL_ConvertSurfaceFormat,
             (SDL_Surface * src, Uint32 pixel_format, Uint32 flags), src, pixel_format, flags)
TW_ON_DEMAND(g_ttf, -1, int, TTF_Init, (void))
TW_ON_DEMAND(g_ttf, nullptr, TTF_Font*, TTF_OpenFont, (const char* file, int ptsize), file, ptsize)
TW_ON_DEMAND(g_ttf, -1, int, TTF_GlyphMetrics32,
             (TTF_Font * font, Uint32 ch, int* minx, int* maxx, int* miny, int* maxy, int* advance), font, ch,
             minx, maxx, miny, maxy, advance)
TW_ON_DEMAND(g_ttf, nullptr, SDL_Surface*, TTF_RenderGlyph32_Blended,
             (TTF_Font * font, Uint32 ch, SDL_Color fg), font, ch, fg)

// Calls that only follow a success: without the library there is nothing for them to act on.
TW_ON_DEMAND(g_sdl, void(), void, SDL_QuitSubSystem, (Uint32 flags), flags)
TW_ON_DEMAND(g_sdl, void(), void, SDL_DestroyWindow, (SDL_Window * window), window)
TW_ON_DEMAND(g_sdl, void(), void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), window, w, h)
TW_ON_DEMAND(g_sdl, 0u, Uint32, SDL_GetWindowFlags, (SDL_Window * window), window)
TW_ON_DEMAND(g_sdl, 0u, Uint32, SDL_GetWindowID, (SDL_Window * window), window)
TW_ON_DEMAND(g_sdl, -1, int, SDL_GetWindowDisplayIndex, (SDL_Window * window), window)
TW_ON_DEMAND(g_sdl, -1, int, SDL_GetCurrentDisplayMode, (int displayIndex, SDL_DisplayMode* mode),
             displayIndex, mode)
TW_ON_DEMAND(g_sdl, void(), void, SDL_ShowWindow, (SDL_Window * window), window)
TW_ON_DEMAND(g_sdl, void(), void, SDL_HideWindow, (SDL_Window * window), window)
TW_ON_DEMAND(g_sdl, void(), void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), window, w, h)
TW_ON_DEMAND(g_sdl, void(), void, SDL_GL_SwapWindow, (SDL_Window * window), window)
TW_ON_DEMAND(g_sdl, void(), void, SDL_GL_ResetAttributes, (void))
TW_ON_DEMAND(g_sdl, void(), void, SDL_GL_DeleteContext, (SDL_GLContext context), context)
TW_ON_DEMAND(g_sdl, void(), void, SDL_StartTextInput, (void))
TW_ON_DEMAND(g_sdl, void(), void, SDL_StopTextInput, (void))
TW_ON_DEMAND(g_sdl, void(), void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), dev, pause_on)
TW_ON_DEMAND(g_sdl, void(), void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), dev)
TW_ON_DEMAND(g_sdl, void(), void, SDL_GameControllerClose, (SDL_GameController * gamecontroller),
             gamecontroller)
TW_ON_DEMAND(g_sdl, nullptr, SDL_Joystick*, SDL_GameControllerGetJoystick,
             (SDL_GameController * gamecontroller), gamecontroller)
TW_ON_DEMAND(g_sdl, nullptr, const char*, SDL_GameControllerName, (SDL_GameController * gamecontroller),
             gamecontroller)
TW_ON_DEMAND(g_sdl, -1, SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * joystick), joystick)
TW_ON_DEMAND(g_sdl, void(), void, SDL_FreeSurface, (SDL_Surface * surface), surface)
TW_ON_DEMAND(g_ttf, void(), void, TTF_CloseFont, (TTF_Font * font), font)
TW_ON_DEMAND(g_ttf, 0, int, TTF_FontLineSkip, (const TTF_Font* font), font)
TW_ON_DEMAND(g_ttf, 0, int, TTF_GlyphIsProvided32, (TTF_Font * font, Uint32 ch), font, ch)
TW_ON_DEMAND(g_ttf, void(), void, TTF_Quit, (void))
