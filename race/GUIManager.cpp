#include "race/GUIManager.h"

#include "engine/Device.h"
#include "engine/render/Renderer.h"
#include "race/GameManager.h"

tw::Rect GUIManager::MiniMapRect(float screenWidth, float screenHeight) {
    return {screenWidth * 0.03f, screenHeight * 0.27f, screenWidth * 0.2f, screenHeight * 0.38f};
}

void GUIManager::OnGUI() {
    GameManager* gm = GameManager::Live();
    if (!gm || gm->gameState != GameState::GamePlay) return;
    tw::Gui::DrawTexture(MiniMapRect(static_cast<float>(tw::Device::screenWidth()),
                                     static_cast<float>(tw::Device::screenHeight())),
                         MiniMapTexture);
}
