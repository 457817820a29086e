#pragma once
#include "localisation/Country.h"

// The one setting that chooses the art variants, shared by every localised component.
struct SelectedCountry {
    Country Selected = Country::A;

    int GetCountryId() const { return static_cast<int>(Selected); }
};
