#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/Widgets.h"

// The menu's profile: the name the player types, the avatar and flag choosers, and the chosen
// three on the main screen. Stored indices are checked against the picture lists on every read.
class ProfileHandler : public tw::Component {
  public:
    std::vector<std::string> AvatarSprites;
    tw::Handle<tw::GameObject> AvatarSelectionBG;  // child i: avatar i's entry; its first child the frame
    tw::Handle<tw::Image> AvatarImage;
    tw::Handle<tw::Text> userName;
    tw::Handle<tw::InputField> user;
    tw::Handle<tw::Image> FlagImage;
    std::vector<std::string> FlagsSPrites;
    tw::Handle<tw::GameObject> FlagSelectionBG;

    ProfileHandler();
    void Start() override;

    void AvatarSelection(int id);
    void setFlag(int id);
    void UsernameUpdae();
    // The stored choices onto the main screen's widgets (menu start).
    void SetProfileWidgets();

    // The stored avatar or flag index, or 0 with one error line when it is outside its list.
    int StoredAvatar() const;
    int StoredFlag() const;

  private:
    void Choose(const char* key, int id, const std::vector<std::string>& pictures,
                const tw::Handle<tw::GameObject>& chooser, const tw::Handle<tw::Image>& shown);

    std::string defaultName_;  // the name label's own text, shown while no name is chosen
};
