#include "race/GUIManager.h"

#include <algorithm>

#include "engine/Device.h"
#include "engine/render/Renderer.h"
#include "race/GameManager.h"

tw::Rect GUIManager::MiniMapRect(float screenWidth, float screenHeight) {
    // The map camera looks straight down on a square patch of ground, so the picture is the
    // largest square inside the area a fifth of the screen wide and 38 % of it high, kept to that
    // area's top left corner: an upright phone then shows a smaller map, not a squashed one.
    const float side = std::max(0.0f, std::min(screenWidth * 0.2f, screenHeight * 0.38f));
    return {screenWidth * 0.03f, screenHeight * 0.27f, side, side};
}

void GUIManager::OnGUI() {
    GameManager* gm = GameManager::Live();
    if (!gm || gm->gameState != GameState::GamePlay) return;
    tw::Gui::DrawTexture(MiniMapRect(static_cast<float>(tw::Device::screenWidth()),
                                     static_cast<float>(tw::Device::screenHeight())),
                         MiniMapTexture);
}
