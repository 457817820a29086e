#pragma once
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace sdk::ads {

// How the stand-in network answers for one ad unit.
struct UnitBehaviour {
    enum class Result { Fill, NoFill, LoadFailure, ShowFailure };
    enum class Close { Player, Auto, Early };

    Result result = Result::Fill;
    double fillRate = 1.0;        // with Fill: the share of requests that fill (drawn from the seed)
    double latency = 0.25;        // real seconds before a completion or an event arrives
    double showSeconds = 5.0;     // countdown of a full-screen ad; a rewarded ad pays when it ends
    int rewards = 1;              // reward events sent for one watched rewarded ad (0 to 2)
    Close close = Close::Player;  // Auto: closes itself when the countdown ends; Early: halfway
};

// Everything the stand-in can be told: per-unit answers (with "*" as the default for units not
// named), whether initialising ever completes, and the consent service's answer.
struct AdNetworkSettings {
    bool initialiseCompletes = true;
    double initialiseLatency = 0.2;
    UnitBehaviour defaults;
    std::map<std::string, UnitBehaviour> units;
    std::string consent = "not-required";  // required | not-required | error

    const UnitBehaviour& For(const std::string& unitId) const;

    // Reads the JSON form; an unknown key, a wrong type or a value out of range leaves the
    // settings unchanged and returns the reason.
    static std::optional<std::string> Apply(const nlohmann::json& doc, AdNetworkSettings& out);
    static std::optional<std::string> ApplyFile(const std::string& path, AdNetworkSettings& out);
    // The command line's one-word forms: fill, no-fill, load-failure, show-failure for every
    // unit, or no-init for an initialise that never completes.
    static std::optional<std::string> ApplyMode(const std::string& mode, AdNetworkSettings& out);
};

}  // namespace sdk::ads
