#include "engine/render/Renderer.h"

namespace tw {
namespace {
std::vector<GuiDrawCommand> g_commands;
}

void Gui::DrawTexture(const Rect& screenRect, const std::string& texture) { g_commands.push_back({screenRect, texture}); }
const std::vector<GuiDrawCommand>& Gui::Commands() { return g_commands; }
void Gui::BeginFrame() { g_commands.clear(); }

}  // namespace tw
