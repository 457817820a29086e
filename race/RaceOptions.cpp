#include "race/RaceOptions.h"

std::string RaceOptions::contentDir = "content";
bool RaceOptions::autoplay = false;
bool RaceOptions::idle = false;

void RaceOptions::Reset() {
    contentDir = "content";
    autoplay = false;
    idle = false;
}
