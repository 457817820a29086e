/*
 * Fills the function table by asking the loader for each name in TW_GL_FUNCTIONS with "gl" in
 * front, so an entry added to that list is loaded without a change here.
 */
#include "engine/gfx/GlFunctions.h"

#include <type_traits>

namespace tw {

bool GlFunctions::Load(Loader loader, std::string* missing) {
    bool complete = true;
    auto resolve = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(loader(name));
        // Lookup continues after a miss, but only the first missing name is reported.
        if (!slot && complete) {
            complete = false;
            if (missing) *missing = name;
        }
    };
#define TW_GL_RESOLVE(type, name) resolve(name, "gl" #name);
    TW_GL_FUNCTIONS(TW_GL_RESOLVE)
#undef TW_GL_RESOLVE
    ReleaseShaderCompiler =
        reinterpret_cast<PFNGLRELEASESHADERCOMPILERPROC>(loader("glReleaseShaderCompiler"));
    return complete;
}

}  // namespace tw
