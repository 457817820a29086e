/*
 * Fills a row from the caller's values, skipping widgets whose handles are empty.
 */
#include "tracking/RankItemGameplay.h"

#include "race/GameManager.h"

void RankItemGameplay::SetItem(const std::string& playerName, int position, glm::vec4 textColor,
                               const tw::Image* num, int health) {
    if (tw::Text* name = driverName.get()) {
        name->text = playerName;
        name->color = textColor;
    }
    if (tw::Text* pos = posNumber.get()) {
        if (GameManager::ModeNumber() == 2) {
            // Health 1 still prints as a number; 0 or below gives a red E. Both branches set the
            // colour, so a refilled row loses the red.
            const bool out = health < 1;
            pos->text = out ? "E" : std::to_string(health);
            pos->color = out ? glm::vec4(1, 0, 0, 1) : textColor;
        } else {
            pos->text = std::to_string(position);
            pos->color = textColor;
        }
    }
    if (tw::Image* flag = Flag.get(); flag && num) flag->sprite = num->sprite;
}

// SetItem leaves this mark as it is.
void RankItemGameplay::SetEliminated() {
    if (tw::GameObject* mark = eliminatorImg.get()) mark->SetActive(true);
}
