/*
 * Presses pause on focus loss, falling back to the live controller when none sits beside it.
 */
#include "race/FocusPause.h"

#include "engine/GameObject.h"
#include "race/GameManager.h"

void FocusPause::OnApplicationFocus(bool hasFocus) {
    if (hasFocus) return;
    GameManager* gm = GetComponent<GameManager>();
    if (!gm) gm = GameManager::Live();
    if (gm && gm->gameState == GameState::GamePlay) gm->PauseButton();
}
