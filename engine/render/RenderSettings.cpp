#include "engine/render/RenderSettings.h"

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

}  // namespace tw
