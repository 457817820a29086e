/*
 * Holds one process-wide Lighting; a reset overwrites it in place, so references to it stay valid.
 */
#include "engine/render/RenderSettings.h"
#include "engine/ResetRegistry.h"

namespace tw {
namespace {
Lighting g_lighting;
}

Lighting& RenderSettings::lighting() {
    return g_lighting;
}
void RenderSettings::Reset() {
    g_lighting = Lighting{};
}

TW_REGISTER_RESET(RenderSettings::Reset);

}  // namespace tw
