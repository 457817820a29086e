/*
 * Decides whether an event may be sent and, if not, puts the reason into words. Client and Service
 * each return one shared set of limits, and Check applies it to the event name, then the parameter
 * count, then each parameter in turn, stopping at the first problem. An empty optional means
 * accepted.
 */
#include "sdk/analytics/EventRules.h"

namespace sdk {
namespace {

// Compares plain ASCII ranges, so accented letters are refused whatever the locale.
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Names of the strict kind: a letter first, then letters, digits and underscores (and spaces
// where the rules allow them).
std::optional<std::string> CheckStrictName(const std::string& name, size_t maxLength, bool spaces,
                                           const char* what) {
    if (name.empty()) return std::string(what) + " is empty";
    // Counts bytes, so a letter that takes two bytes in UTF-8 counts twice.
    if (name.size() > maxLength)
        return std::string(what) + " is longer than " + std::to_string(maxLength) + " characters";
    if (!IsLetter(name.front())) return std::string(what) + " does not start with a letter";
    for (char c : name) {
        if (IsLetter(c) || IsDigit(c) || c == '_' || (spaces && c == ' ')) continue;
        return std::string(what) + " holds a character other than letters, digits" +
               (spaces ? ", spaces" : "") + " and underscores";
    }
    if (spaces && name.back() == ' ') return std::string(what) + " ends with a space";
    return std::nullopt;
}

std::optional<std::string> CheckPrintableName(const std::string& name, size_t maxLength, const char* what) {
    if (name.empty()) return std::string(what) + " is empty";
    if (name.size() > maxLength)
        return std::string(what) + " is longer than " + std::to_string(maxLength) + " characters";
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
    // pass for control characters.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return std::string(what) + " holds a control character";
    return std::nullopt;
}

}  // namespace

const EventRules& EventRules::Client() {
    // Positional, so the order must follow the struct's fields: 40 bytes of event name, 25
    // parameters, 40 bytes of parameter name and 100 of string value.
    static const EventRules rules{40, true, true, false, 25, 40, 100};
    return rules;
}

const EventRules& EventRules::Service() {
    static const EventRules rules{100, false, false, true, 10, 100, 255};
    return rules;
}

std::optional<std::string> EventRules::Check(const std::string& name,
                                             const EventParameters& parameters) const {
    auto problem = namePrintableOnly
                       ? CheckPrintableName(name, maxNameLength, "the event name")
                       : CheckStrictName(name, maxNameLength, nameAllowsSpaces, "the event name");
    if (problem) return problem;
    // The limit itself is allowed: a client event passes with 25 parameters and is refused with
    // 26.
    if (parameters.size() > maxParameters)
        return "it carries more than " + std::to_string(maxParameters) + " parameters";
    for (size_t i = 0; i < parameters.size(); ++i) {
        const EventParameter& p = parameters[i];
        // Spaces are never allowed in strict parameter names: "level up" passes as a client event
        // name but not as a parameter name.
        problem = namePrintableOnly
                      ? CheckPrintableName(p.name, maxParameterNameLength, "a parameter name")
                      : CheckStrictName(p.name, maxParameterNameLength, false, "a parameter name");
        if (problem) return *problem + " (\"" + p.name + "\")";
        // Compares with the earlier parameters only; the count limit above keeps this to at most
        // 300 comparisons for 25 parameters.
        for (size_t j = 0; j < i; ++j)
            if (parameters[j].name == p.name) return "the parameter \"" + p.name + "\" is given twice";
        // Only strings have a length limit; get_if gives null for the numeric types, which pass.
        if (const auto* text = std::get_if<std::string>(&p.value);
            text && text->size() > maxStringValueLength)
            return "the value of \"" + p.name + "\" is longer than " + std::to_string(maxStringValueLength) +
                   " characters";
    }
    return std::nullopt;
}

}  // namespace sdk
