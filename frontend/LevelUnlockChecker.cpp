/*
 * Fills one level item from its table entry, decides whether it is locked, open or next, and turns
 * a tap into a launch through the menu controller. SetItemProperties must run before the lock
 * state means anything, because that state is worked out from levelNumber and the stored progress;
 * it is worked out again on every enable. Both launch paths set the menu's mode first, since the
 * menu picks its loading screen and delay from it.
 */
#include "frontend/LevelUnlockChecker.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "frontend/DragScroll.h"
#include "frontend/MainmenuHandler.h"
#include "race/PlayerData.h"

namespace {
constexpr int kRandomLevelMark = 5;

void Show(const tw::Handle<tw::GameObject>& object, bool shown) {
    if (tw::GameObject* o = object.get()) o->SetActive(shown);
}

// Gives the menu's picture for a digit. Without a menu, or with an index outside its list, the
// number itself as text is the picture name.
std::string Digit(int digit) {
    MainmenuHandler* menu = MainmenuHandler::instance.get();
    if (menu && digit >= 0 && digit < static_cast<int>(menu->numbersSprite.size()))
        return menu->numbersSprite[static_cast<size_t>(digit)];
    return std::to_string(digit);
}
// The card's text widget does not wrap: the description is broken at spaces into lines.
constexpr size_t kLineLength = 46;
// Breaks greedily at spaces: at width 10, "the quick brown fox" becomes "the quick" and "brown
// fox". A word longer than the width is not cut and gets a line to itself. The loop condition
// includes the text's end, so an empty text passes through once and stays empty.
std::string InLines(const std::string& text, size_t width) {
    std::string out, line;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    return out + line;
}
}  // namespace

LevelUnlockChecker::LevelUnlockChecker() {
    Bind("LevelSelected", &LevelUnlockChecker::LevelSelected);
    Bind("RandomLevel", &LevelUnlockChecker::RandomLevel);
}

std::string LevelUnlockChecker::MapPicture(const LevelSelectionData& level) {
    return level.mapImage.empty() ? std::string("Map_") + CountryName(level.country) : level.mapImage;
}

void LevelUnlockChecker::OnEnable() {
    UpdateUnlockState();
}

void LevelUnlockChecker::SetItemProperties(const LevelSelectionData& properties) {
    levelNumber = properties.levelNumber;
    gameObject().name = "Level" + std::to_string(levelNumber);
    // Level 12 shows 1 and 2; level 7 shows 0 and 7.
    if (tw::Image* tens = textNum1.get()) tens->sprite = Digit(levelNumber / 10);
    if (tw::Image* units = textNum2.get()) units->sprite = Digit(levelNumber % 10);
    if (tw::Text* laps = totalLapText.get())
        laps->text = std::to_string(properties.totalLaps) + "/" + std::to_string(properties.totalLaps);
    if (tw::Image* map = mapImg.get()) map->sprite = MapPicture(properties);
    if (tw::Text* text = shortDescription.get()) text->text = properties.shortDescription;
    if (tw::Text* text = longDescription.get()) text->text = InLines(properties.longDescription, kLineLength);
    if (tw::Image* flag = flagImg.get())
        flag->sprite = properties.flagImage.empty() ? std::string("Flag_") + CountryName(properties.country)
                                                    : properties.flagImage;
    if (tw::Text* name = countryName.get()) name->text = CountryName(properties.country);
    UpdateUnlockState();
}

void LevelUnlockChecker::UpdateUnlockState() {
    const int completed = PlayerData::LevelsCompleted();
    // With four levels completed, 5 is open and highlighted, 4 is open without the highlight and 6
    // is locked. The wider type keeps the addition from overflowing.
    isUnlocked = static_cast<long long>(levelNumber) <= static_cast<long long>(completed) + 1;
    const bool next =
        isUnlocked && static_cast<long long>(levelNumber) == static_cast<long long>(completed) + 1;
    Show(lockImg, !isUnlocked);
    Show(unlockImg, isUnlocked && !next);
    Show(highlightEffect, next);
    // Open items, the next one included, take taps; locked ones never look tappable.
    if (auto* button = GetComponent<tw::Button>()) button->interactable = isUnlocked;
}

void LevelUnlockChecker::LevelSelected() {
    MainmenuHandler* menu = MainmenuHandler::instance.get();
    // The handle can still give a menu whose scene has closed, so its own truth is tested as well
    // as the pointer.
    if (!menu || !MainmenuHandler::instance || menu->launching()) return;
    // A finger that scrolled the list across this item was not choosing it.
    if (auto* drag = gameObject().GetComponentInParent<DragScroll>(); drag && drag->WasDrag()) return;
    menu->modeNumber = 1;
    if (!isUnlocked) return;
    // A random race left unfinished must not keep the next won race from counting.
    tw::PlayerPrefs::SetInt(PrefKeys::RandomLevel, 0);
    menu->LevelSelected(levelNumber);
}

void LevelUnlockChecker::RandomLevel() {
    MainmenuHandler* menu = MainmenuHandler::instance.get();
    if (!menu || !MainmenuHandler::instance || menu->launching()) return;
    menu->modeNumber = 1;
    // The draw covers the items the menu really listed, whether open or locked, and an empty list
    // launches nothing.
    const int listed = static_cast<int>(menu->levelItems().size());
    if (listed < 1) return;
    const int level = tw::Random::Range(1, listed + 1);
    menu->LevelSelected(level);
    // LevelSelected can refuse the level, so the mark is stored only once a launch is truly under
    // way.
    if (menu->launching()) tw::PlayerPrefs::SetInt(PrefKeys::RandomLevel, kRandomLevelMark);
}
