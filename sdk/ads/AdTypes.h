#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sdk::ads {

// Size of a banner in density-independent pixels.
struct AdSize {
    int width = 320;
    int height = 50;
    static AdSize Banner() { return {320, 50}; }
    static AdSize MediumRectangle() { return {300, 250}; }
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

enum class ScreenOrientation { Portrait, Landscape };

// One ad request: targeting keywords and nothing else.
struct AdRequest {
    std::vector<std::string> keywords;
};

// What went wrong with a load or a show; the message is the network's.
struct AdError {
    int code = 0;
    std::string message;
};
using LoadAdError = AdError;

// A paid event: the value is in micro units of the currency.
struct AdValue {
    std::string currencyCode = "USD";
    int64_t value = 0;
};

struct Reward {
    std::string type = "coins";
    double amount = 1.0;
};

enum class TagForChildDirectedTreatment { Unspecified, True, False };

struct RequestConfiguration {
    TagForChildDirectedTreatment tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
};

struct InitializationStatus {
    bool ready = true;
};

enum class AppState { Background, Foreground };

}  // namespace sdk::ads
