/*
 * Supplies the fixed name lists that stored choices index.
 */
#include "frontend/ProfilePictures.h"

// Names count from 1 but indices from 0: index 0 is Avatar_1, index 7 Avatar_8.
std::vector<std::string> ProfilePictures::Avatars() {
    std::vector<std::string> names;
    for (int i = 1; i <= 8; ++i) names.push_back("Avatar_" + std::to_string(i));
    return names;
}

std::vector<std::string> ProfilePictures::Flags() {
    return {"Flag_INDIA", "Flag_THAILAND", "Flag_UAE", "Flag_SOUTHKOREA", "Flag_BRAZIL",
            "Flag_US",    "Flag_07",       "Flag_08",  "Flag_09",         "Flag_10",
            "Flag_11",    "Flag_12",       "Flag_13",  "Flag_14"};
}
