/*
 * Queues GUI pictures in call order in one process-wide list, which BeginFrame empties, both per
 * frame and as the registered reset.
 */
#include "engine/render/Renderer.h"
#include "engine/ResetRegistry.h"

namespace tw {
namespace {
std::vector<GuiDrawCommand> g_commands;
}

void Gui::DrawTexture(const Rect& screenRect, const std::string& texture) {
    g_commands.push_back({screenRect, texture});
}
const std::vector<GuiDrawCommand>& Gui::Commands() {
    return g_commands;
}
void Gui::BeginFrame() {
    g_commands.clear();
}

TW_REGISTER_RESET(Gui::BeginFrame);

}  // namespace tw
