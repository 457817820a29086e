/*
 * Keeps the player's avatar, flag and name in the preferences and mirrors them on the menu's
 * widgets. Start fills the widgets from the store; after that the handlers bound by name write
 * each new choice to both. Avatar and flag share Choose, which differs just in key, picture list
 * and widgets. Missing widgets are skipped, so a choice is still stored without them.
 */
#include "frontend/ProfileHandler.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "frontend/PlayerName.h"
#include "race/PlayerData.h"

namespace {

int Count(const std::vector<std::string>& list) {
    return static_cast<int>(list.size());
}

// Colours the first child of the chooser's entry. An index without an entry, or an entry without
// children, is passed over in silence, so the chooser may be shorter than the picture list.
void SetFrame(const tw::Handle<tw::GameObject>& chooser, int entry, glm::vec4 colour) {
    tw::GameObject* bg = chooser.get();
    if (!bg || entry < 0 || entry >= static_cast<int>(bg->children().size())) return;
    tw::GameObject* item = bg->children()[static_cast<size_t>(entry)];
    if (item->children().empty()) return;
    if (auto* frame = item->children().front()->GetComponent<tw::Image>()) frame->color = colour;
}

}  // namespace

ProfileHandler::ProfileHandler() {
    Bind("AvatarSelection", &ProfileHandler::AvatarSelection);
    Bind("setFlag", &ProfileHandler::setFlag);
    Bind("UsernameUpdae", &ProfileHandler::UsernameUpdae);
}

void ProfileHandler::Start() {
    // Must come before SetProfileWidgets, which may overwrite the label with the stored name; the
    // label's own text would then be lost.
    if (tw::Text* name = userName.get()) defaultName_ = name->text;
    SetProfileWidgets();
}

int ProfileHandler::StoredAvatar() const {
    return PlayerData::SafeIndex(tw::PlayerPrefs::GetInt(PrefKeys::SelectedAvatar, 0), Count(AvatarSprites),
                                 PrefKeys::SelectedAvatar);
}

int ProfileHandler::StoredFlag() const {
    return PlayerData::SafeIndex(tw::PlayerPrefs::GetInt(PrefKeys::Flags, 0), Count(FlagsSPrites),
                                 PrefKeys::Flags);
}

void ProfileHandler::SetProfileWidgets() {
    // An empty list has no valid index, not even the fallback 0, so the sprite is left alone.
    if (tw::Image* avatar = AvatarImage.get(); avatar && !AvatarSprites.empty())
        avatar->sprite = AvatarSprites[static_cast<size_t>(StoredAvatar())];
    if (tw::Text* name = userName.get()) {
        const std::string stored = PlayerName::Stored();
        if (!stored.empty()) name->text = stored;
    }
    if (tw::InputField* field = user.get()) field->SetText(PlayerName::Stored());
    if (tw::Image* flag = FlagImage.get(); flag && !FlagsSPrites.empty())
        flag->sprite = FlagsSPrites[static_cast<size_t>(StoredFlag())];
}

void ProfileHandler::Choose(const char* key, int id, const std::vector<std::string>& pictures,
                            const tw::Handle<tw::GameObject>& chooser, const tw::Handle<tw::Image>& shown) {
    if (id < 0 || id >= Count(pictures)) {
        tw::Log::Error(std::string("profile: there is no choice ") + std::to_string(id) + " for '" + key +
                       "'");
        return;
    }
    const int previous = PlayerData::SafeIndex(tw::PlayerPrefs::GetInt(key, 0), Count(pictures), key);
    // White goes on first, then green: choosing the current entry again leaves it green.
    SetFrame(chooser, previous, glm::vec4(1.0f));
    SetFrame(chooser, id, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    if (tw::Image* image = shown.get()) image->sprite = pictures[static_cast<size_t>(id)];
    tw::PlayerPrefs::SetInt(key, id);
}

void ProfileHandler::AvatarSelection(int id) {
    Choose(PrefKeys::SelectedAvatar, id, AvatarSprites, AvatarSelectionBG, AvatarImage);
}

void ProfileHandler::setFlag(int id) {
    Choose(PrefKeys::Flags, id, FlagsSPrites, FlagSelectionBG, FlagImage);
}

// The field gets the cleaned text back, so the player sees what was stored. An empty result is
// stored too, which clears the name and brings back the label's own text.
void ProfileHandler::UsernameUpdae() {
    tw::InputField* field = user.get();
    if (!field) return;
    const std::string name = PlayerName::Clean(field->text());
    tw::PlayerPrefs::SetString(PrefKeys::Username, name);
    field->SetText(name);
    if (tw::Text* shown = userName.get()) shown->text = name.empty() ? defaultName_ : name;
}
