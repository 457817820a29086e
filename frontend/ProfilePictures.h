#pragma once
#include <string>
#include <vector>

// The picture names of the profile's choices, in index order: the stored "SelectedAvatar" and
// "Flags" index these lists wherever the choice is shown (menu, statistics, race).
class ProfilePictures {
  public:
    ProfilePictures() = delete;

    static std::vector<std::string> Avatars();
    // At least 14 entries: the race draws the computer karts' flags from the first 14.
    static std::vector<std::string> Flags();
};
