/*
 * Fills one row of the position list from the caller's values, skipping widgets whose handle is
 * empty. The number shown is the health in mode 2 and the place in other modes.
 */
#include "tracking/RankItemGameplay.h"

#include <charconv>
#include <string_view>

#include "race/GameManager.h"

namespace {
// The row is set every frame but its words seldom change: a text is written only when it differs,
// so an unchanged row copies nothing.
void Put(std::string& to, std::string_view value) {
    if (to != value) to.assign(value);
}

void PutNumber(std::string& to, int value) {
    // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run out
    // of room. No terminator is written; the length comes from the end pointer.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    Put(to, std::string_view(digits, static_cast<size_t>(end - digits)));
}
}  // namespace

void RankItemGameplay::SetItem(const std::string& playerName, int position, glm::vec4 textColor,
                               const tw::Image* num, int health) {
    if (tw::Text* name = driverName.get()) {
        Put(name->text, playerName);
        name->color = textColor;
    }
    if (tw::Text* pos = posNumber.get()) {
        if (GameManager::ModeNumber() == 2) {
            // Health 1 still shows as "1"; 0 or below becomes a red "E".
            const bool out = health < 1;
            if (out)
                Put(pos->text, "E");
            else
                PutNumber(pos->text, health);
            pos->color = out ? glm::vec4(1, 0, 0, 1) : textColor;
        } else {
            // Printed as given, with no 1 added for places counted from 0.
            PutNumber(pos->text, position);
            pos->color = textColor;
        }
    }
    if (tw::Image* flag = Flag.get(); flag && num) Put(flag->sprite, num->sprite);
}

void RankItemGameplay::SetEliminated() {
    if (tw::GameObject* mark = eliminatorImg.get()) mark->SetActive(true);
}
