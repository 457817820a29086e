/*
 * Registers the two variant setters under their names and writes the error line for a missing
 * target.
 */
#include "localisation/Localization.h"

Localization::Localization() {
    Bind("SetTargetCountryComponent", &Localization::SetTargetCountryComponent);
    Bind("SetTargetOnCompare", &Localization::SetTargetOnCompare);
}

void Localization::NoTarget(const char* what) const {
    tw::Log::Error(Describe() + ": no " + what + " to localise, skipped");
}
