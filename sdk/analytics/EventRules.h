#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sdk {

// A named value sent with an event.
struct EventParameter {
    std::string name;
    std::variant<std::int64_t, double, std::string> value;
};
using EventParameters = std::vector<EventParameter>;

// What a back end accepts. The client's rules are the strict ones of a mobile analytics back end;
// the engine's custom-event service takes any printable name.
struct EventRules {
    size_t maxNameLength;
    bool nameMustStartWithLetter;
    bool nameAllowsSpaces;
    bool namePrintableOnly;  // any printable text (the custom-event service)
    size_t maxParameters;
    size_t maxParameterNameLength;
    size_t maxStringValueLength;

    static const EventRules& Client();
    static const EventRules& Service();

    // Why the event is refused, or nothing when it is accepted.
    std::optional<std::string> Check(const std::string& name, const EventParameters& parameters) const;
};

}  // namespace sdk
