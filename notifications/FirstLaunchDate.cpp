/*
 * Stores the first launch moment as text in PlayerPrefs and turns that text back into a time
 * point. WriteIfAbsentAndRead is the main path: it writes through Format when the key is absent,
 * then reads through Parse, even for a value just written. Parse tries the ISO form first and the
 * device-language forms second, and the helpers above it check the fields and convert them from
 * local time or UTC. The last unreadable text is remembered so that it is not logged on every
 * call.
 */
#include "notifications/FirstLaunchDate.h"

#include <cstdlib>
#include <ctime>
#include <regex>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/ResetRegistry.h"

namespace {

std::string g_reported;

using TimePoint = FirstLaunchDate::TimePoint;

struct Fields {
    int year, month, day, hour, minute, second;
};

// The month is checked before it indexes the table. Century years are leap only when divisible by
// 400, so 29 February exists in 2000 but not in 2100.
bool DayExists(int year, int month, int day) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= lengths[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool Valid(const Fields& f) {
    return DayExists(f.year, f.month, f.day) && f.hour >= 0 && f.hour < 24 && f.minute >= 0 &&
           f.minute < 60 && f.second >= 0 && f.second < 60;
}

std::tm ToTm(const Fields& f) {
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    // A negative value leaves it to mktime to work out whether daylight saving applies on that
    // date.
    tm.tm_isdst = -1;
    return tm;
}

std::optional<TimePoint> FromLocal(const Fields& f) {
    // Checked first because mktime would turn 31 February into a day in March instead of failing.
    if (!Valid(f)) return std::nullopt;
    std::tm tm = ToTm(f);
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return std::chrono::system_clock::from_time_t(t);
}

std::optional<TimePoint> FromUtc(const Fields& f, int offsetSeconds) {
    if (!Valid(f)) return std::nullopt;
    std::tm tm = ToTm(f);
    const std::time_t t = timegm(&tm);
    // The fields are local to the offset, so it is subtracted: 16:00 at +02:00 less 7200 s is
    // 14:00 UTC.
    return std::chrono::system_clock::from_time_t(t - offsetSeconds);
}

enum class Order { DayMonthYear, MonthDayYear };

// Languages whose short date puts the month first.
Order PreferredOrder(const std::string& locale) {
    if (locale.empty() || locale == "C" || locale.rfind("C.", 0) == 0 || locale == "POSIX")
        return Order::MonthDayYear;
    // "en_US.UTF-8" gives "US"; a locale without an underscore in third place gives no territory
    // and so day first.
    const std::string territory = locale.size() >= 5 && locale[2] == '_' ? locale.substr(3, 2) : "";
    if (territory == "US" || territory == "PH") return Order::MonthDayYear;
    return Order::DayMonthYear;
}

int YearOf(const std::string& digits) {
    const int y = std::atoi(digits.c_str());
    // One or two digits count from 2000, so "24" is 2024.
    return digits.size() <= 2 ? 2000 + y : y;
}

}  // namespace

std::string FirstLaunchDate::Format(TimePoint time) {
    const std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm tm{};
    localtime_r(&t, &tm);
    const long offset = tm.tm_gmtoff;
    // The sign is printed on its own, so hours and minutes come from the absolute value: -12600 s
    // becomes 12600, printed as -03:30.
    const long absolute = offset < 0 ? -offset : offset;
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, offset < 0 ? '-' : '+',
                  absolute / 3600, (absolute % 3600) / 60);
    return text;
}

std::optional<TimePoint> FirstLaunchDate::Parse(const std::string& text, const std::string& locale) {
    static const std::regex iso(
        R"(^\s*(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?(Z|[+-]\d{2}:?\d{2})?\s*$)");
    static const std::regex local(
        R"(^\s*(\d{1,4})[./-](\d{1,2})[./-](\d{1,4})\.?,?\s+(\d{1,2})[:.](\d{2})(?:[:.](\d{2}))?\s*([AaPp])?\.?\s*(?:[Mm]\.?)?\s*$)");
    std::smatch m;
    if (std::regex_match(text, m, iso)) {
        Fields f{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]),
                 std::stoi(m[4]), std::stoi(m[5]), m[6].matched ? std::stoi(m[6]) : 0};
        // Without a zone the fields are taken as the device's local time.
        if (!m[7].matched) return FromLocal(f);
        const std::string zone = m[7];
        if (zone == "Z") return FromUtc(f, 0);
        const std::string digits = zone.substr(1);
        const int hours = std::stoi(digits.substr(0, 2));
        // Reading the last two digits serves both "+02:00" and "+0200".
        const int minutes = std::stoi(digits.substr(digits.size() - 2));
        if (hours > 14 || minutes > 59) return std::nullopt;
        return FromUtc(f, (zone[0] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60));
    }
    if (!std::regex_match(text, m, local)) return std::nullopt;
    int hour = std::stoi(m[4]);
    if (m[7].matched) {
        if (hour < 1 || hour > 12) return std::nullopt;
        const bool pm = m[7] == "P" || m[7] == "p";
        // The remainder turns 12 into 0 before the afternoon is added: 12 AM is 0, 12 PM is 12 and
        // 4 PM is 16.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    const int minute = std::stoi(m[5]);
    const int second = m[6].matched ? std::stoi(m[6]) : 0;
    const std::string a = m[1], b = m[2], c = m[3];
    // Four leading digits can only be the year, so the order is year, month, day and the locale
    // plays no part.
    if (a.size() == 4) return FromLocal({std::stoi(a), std::stoi(b), std::stoi(c), hour, minute, second});
    if (c.size() == 3) return std::nullopt;
    const Fields dayFirst{YearOf(c), std::stoi(b), std::stoi(a), hour, minute, second};
    const Fields monthFirst{YearOf(c), std::stoi(a), std::stoi(b), hour, minute, second};
    // The device language's own order first; the other one only when that cannot be a date. Dates
    // written with dots put the day first in every language that writes them so.
    const bool dotted = text.find('.') < text.find(' ');
    const bool monthFirstPreferred = !dotted && PreferredOrder(locale) == Order::MonthDayYear;
    const Fields& first = monthFirstPreferred ? monthFirst : dayFirst;
    const Fields& second_ = monthFirstPreferred ? dayFirst : monthFirst;
    // Under en_US, 03/04/2024 is 4 March, while 24/12/2026 has no month 24 and falls through to 24
    // December. If neither order fits, FromLocal gives nothing.
    if (Valid(first)) return FromLocal(first);
    return FromLocal(second_);
}

std::string FirstLaunchDate::CurrentLocale() {
    // The first variable that is set and not empty wins; an empty one counts as unset.
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return "C";
}

std::optional<TimePoint> FirstLaunchDate::WriteIfAbsentAndRead(TimePoint now) {
    if (!tw::PlayerPrefs::HasKey(FirstLaunchKey)) {
        tw::PlayerPrefs::SetString(FirstLaunchKey, Format(now));
        tw::PlayerPrefs::Save();
    }
    const std::string text = tw::PlayerPrefs::GetString(FirstLaunchKey);
    const std::optional<TimePoint> date = Parse(text, CurrentLocale());
    // The unreadable text stays in the store, so later calls give nothing either, but the same
    // text is logged once until Reset.
    if (!date) {
        if (g_reported != text) {
            g_reported = text;
            tw::Log::Error("FirstLaunchDate \"" + text +
                           "\" is not a date; no reminders are scheduled from it");
        }
        return std::nullopt;
    }
    // An older build's language-dependent form is kept as the same moment in the invariant form,
    // so a later change of language cannot misread it.
    if (Format(*date) != text && text.find('T') == std::string::npos) {
        // Only texts without a "T" are rewritten: an ISO text from another time zone also differs
        // from Format's result, yet already names the right moment.
        tw::PlayerPrefs::SetString(FirstLaunchKey, Format(*date));
        tw::PlayerPrefs::Save();
    }
    return date;
}

void FirstLaunchDate::Reset() {
    g_reported.clear();
}

TW_REGISTER_RESET(FirstLaunchDate::Reset);
