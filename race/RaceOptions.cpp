/*
 * Holds the process-wide race switches; Reset repeats the initialisers' defaults, so the two lists
 * must stay in step.
 */
#include "race/RaceOptions.h"
#include "engine/ResetRegistry.h"

std::string RaceOptions::contentDir = "content";
bool RaceOptions::autoplay = false;
bool RaceOptions::idle = false;
bool RaceOptions::headless = false;

void RaceOptions::Reset() {
    contentDir = "content";
    autoplay = false;
    idle = false;
    headless = false;
}

TW_REGISTER_RESET(RaceOptions::Reset);
