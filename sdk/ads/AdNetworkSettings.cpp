#include "sdk/ads/AdNetworkSettings.h"

#include <cmath>
#include <fstream>

namespace sdk::ads {
namespace {

using json = nlohmann::json;

// Bounds are inclusive, and infinities and NaN are refused. The output is written only after the
// checks pass; an absent key counts as success and leaves it as it was.
std::optional<std::string> ReadNumber(const json& node, const char* key, double lo, double hi, double& out) {
    if (!node.contains(key)) return std::nullopt;
    const json& v = node.at(key);
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi)
        return std::string(key) + " must be a number from " + std::to_string(lo) + " to " +
               std::to_string(hi);
    out = v.get<double>();
    return std::nullopt;
}

// Shared by the JSON "result" key and the command-line mode, so both accept the same four words.
std::optional<std::string> ReadResult(const std::string& text, UnitBehaviour::Result& out) {
    static const std::map<std::string, UnitBehaviour::Result> kNames = {
        {"fill", UnitBehaviour::Result::Fill},
        {"no-fill", UnitBehaviour::Result::NoFill},
        {"load-failure", UnitBehaviour::Result::LoadFailure},
        {"show-failure", UnitBehaviour::Result::ShowFailure}};
    auto it = kNames.find(text);
    if (it == kNames.end())
        return "result must be fill, no-fill, load-failure or show-failure, not '" + text + "'";
    out = it->second;
    return std::nullopt;
}

// Overwrites just the keys present; the rest keep what the unit held on entry. An error can come
// after earlier keys were already written, so the caller must pass a unit it can throw away.
std::optional<std::string> ReadUnit(const json& node, UnitBehaviour& unit) {
    if (!node.is_object()) return std::string("a unit must be an object");
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        if (key == "result") {
            if (!it->is_string()) return std::string("result must be a string");
            if (auto e = ReadResult(it->get<std::string>(), unit.result)) return e;
        } else if (key == "close") {
            const std::string v = it->is_string() ? it->get<std::string>() : "";
            if (v == "player")
                unit.close = UnitBehaviour::Close::Player;
            else if (v == "auto")
                unit.close = UnitBehaviour::Close::Auto;
            else if (v == "early")
                unit.close = UnitBehaviour::Close::Early;
            else
                return std::string("close must be player, auto or early");
        } else if (key == "rewards") {
            double n = 0;
            if (auto e = ReadNumber(node, "rewards", 0, 2, n)) return e;
            // Truncates: 1.9 passes the range check and becomes 1.
            unit.rewards = static_cast<int>(n);
        } else if (key == "fillRate") {
            if (auto e = ReadNumber(node, "fillRate", 0, 1, unit.fillRate)) return e;
        } else if (key == "latency") {
            if (auto e = ReadNumber(node, "latency", 0, 60, unit.latency)) return e;
        } else if (key == "showSeconds") {
            if (auto e = ReadNumber(node, "showSeconds", 0, 600, unit.showSeconds)) return e;
        } else {
            return "unknown unit key '" + key + "'";
        }
    }
    return std::nullopt;
}

}  // namespace

// The reference points into this object, so a caller asking a temporary, as in
// AdNetwork::Settings().For(id), has to copy the unit within the same expression.
const UnitBehaviour& AdNetworkSettings::For(const std::string& unitId) const {
    auto it = units.find(unitId);
    return it == units.end() ? defaults : it->second;
}

std::optional<std::string> AdNetworkSettings::Apply(const nlohmann::json& doc, AdNetworkSettings& out) {
    if (!doc.is_object()) return std::string("the ad settings must be an object");
    // Edits go to a copy, so an error return halfway through leaves the caller's settings whole.
    AdNetworkSettings next = out;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        if (key == "initialise") {
            const std::string v = it->is_string() ? it->get<std::string>() : "";
            if (v != "complete" && v != "never") return std::string("initialise must be complete or never");
            next.initialiseCompletes = v == "complete";
        } else if (key == "initialiseLatency") {
            if (auto e = ReadNumber(doc, "initialiseLatency", 0, 120, next.initialiseLatency)) return e;
        } else if (key == "consent") {
            const std::string v = it->is_string() ? it->get<std::string>() : "";
            if (v != "required" && v != "not-required" && v != "error")
                return std::string("consent must be required, not-required or error");
            next.consent = v;
        } else if (key == "units") {
            if (!it->is_object()) return std::string("units must be an object of unit ids");
            for (auto u = it->begin(); u != it->end(); ++u) {
                UnitBehaviour& target = u.key() == "*" ? next.defaults : next.units[u.key()];
                // A unit not configured before starts from the defaults; one already in out keeps
                // its values. The json type walks keys in sorted order, so "*" is applied before
                // the ids that sort after it: {"*": {"latency": 1}, "a": {"rewards": 2}} gives "a"
                // latency 1 and rewards 2.
                if (u.key() != "*" && !out.units.count(u.key())) target = next.defaults;
                if (auto e = ReadUnit(*u, target)) return "units." + u.key() + ": " + *e;
            }
        } else {
            return "unknown key '" + key + "'";
        }
    }
    out = std::move(next);
    return std::nullopt;
}

std::optional<std::string> AdNetworkSettings::ApplyFile(const std::string& path, AdNetworkSettings& out) {
    std::ifstream in(path);
    if (!in) return "cannot read " + path;
    // With exceptions turned off, malformed text comes back as a discarded value instead of
    // throwing.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) return path + " is not valid JSON";
    if (auto e = Apply(doc, out)) return path + ": " + *e;
    return std::nullopt;
}

std::optional<std::string> AdNetworkSettings::ApplyMode(const std::string& mode, AdNetworkSettings& out) {
    if (mode == "no-init") {
        out.initialiseCompletes = false;
        return std::nullopt;
    }
    UnitBehaviour::Result result{};
    if (auto e = ReadResult(mode, result)) return e;
    out.defaults.result = result;
    // Units with their own entry do not consult the defaults, so each is changed too. Fill rates
    // stay: after "fill", a unit with rate 0.5 can still draw no-fill.
    for (auto& [id, unit] : out.units) unit.result = result;
    return std::nullopt;
}

}  // namespace sdk::ads
