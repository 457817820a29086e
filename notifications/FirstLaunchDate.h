#pragma once
#include <chrono>
#include <optional>
#include <string>

// The stored date of the game's first launch, the base of the re-engagement reminders. It is
// written once, in an invariant form (ISO 8601 local time with its UTC offset, so a change of
// language or time zone reads the same moment); a date stored by an older build in the device
// language's own short form is still read, and then kept in the invariant form.
class FirstLaunchDate {
  public:
    FirstLaunchDate() = delete;

    using TimePoint = std::chrono::system_clock::time_point;
    static constexpr const char* FirstLaunchKey = "FirstLaunchDate";

    static std::string Format(TimePoint time);
    // Reads the invariant form, or a device-language form; `locale` (such as "en_US.UTF-8")
    // says which order of day and month to try first.
    static std::optional<TimePoint> Parse(const std::string& text, const std::string& locale);
    // The language the dates are read in: LC_ALL, LC_TIME or LANG.
    static std::string CurrentLocale();

    // Stores `now` when the key is absent (saving the store at once), then reads it back. A text
    // that cannot be read logs one error line (once per run for the same text) and gives nothing.
    static std::optional<TimePoint> WriteIfAbsentAndRead(TimePoint now);

    static void Reset();
};
