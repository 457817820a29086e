/*
 * Checks analytics events against a source's rules and appends them as JSON lines to a log in the
 * data directory, beside a lasting install id. Open must come first for anything to be written;
 * Record then checks, stamps and appends, and ReadEvents reads the files back without needing an
 * open log. One mutex guards the log and the id, so these calls may come from different threads.
 */
#include "sdk/analytics/AnalyticsBackend.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>

#include "engine/Log.h"
#include "engine/ResetRegistry.h"
#include "sdk/analytics/EventLog.h"

namespace sdk {
namespace {

namespace fs = std::filesystem;

std::mutex g_mutex;
std::unique_ptr<EventLog> g_log;
std::string g_dir;
std::string g_installId;

}  // namespace

// Gives UTC with milliseconds, padded to fixed width so that texts sort by time: 5 ms past noon
// ends in "T12:00:00.005Z".
std::string AnalyticsBackend::TimeText(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    // The _r form fills a local tm, so threads recording at once do not share a buffer.
    gmtime_r(&seconds, &tm);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis));
    return text;
}

namespace {

// Accepts exactly what NewInstallId makes: 32 lowercase hex digits. An uppercase digit or a
// cut-off line counts as damage.
bool IsInstallId(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string NewInstallId() {
    std::random_device source;
    std::string id;
    static const char* digits = "0123456789abcdef";
    // The low four bits pick one digit, so a draw of 29 gives 13, which is "d"; 32 digits make 128
    // bits.
    for (int i = 0; i < 32; ++i) id += digits[source() & 15u];
    return id;
}

// Reads the install's id, or makes one and stores it (written aside and renamed into place, so a
// kill never leaves half an id). A damaged file is kept aside, never silently overwritten.
std::string LoadInstallId(const std::string& dir) {
    const fs::path path = fs::path(dir) / AnalyticsBackend::kInstallIdFileName;
    std::error_code ec;
    if (fs::exists(path, ec)) {
        std::ifstream in(path);
        std::string text;
        std::getline(in, text);
        if (IsInstallId(text)) return text;
        const fs::path aside = path.string() + ".bad";
        fs::rename(path, aside, ec);
        tw::Log::Error("Analytics: the install id in " + path.string() + " is damaged; kept as " +
                       aside.string() + ", a new id is made");
    }
    const std::string id = NewInstallId();
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << id << "\n";
        out.flush();
        if (!out) {
            tw::Log::Error("Analytics: cannot store the install id in " + path.string());
            // The id still serves this run, but the next start will not find it in the file.
            return id;
        }
    }
    fs::rename(temp, path, ec);
    if (ec)
        tw::Log::Error("Analytics: cannot store the install id in " + path.string() + " (" + ec.message() +
                       ")");
    return id;
}

nlohmann::json ParameterJson(const EventParameters& parameters) {
    nlohmann::json out = nlohmann::json::object();
    // Visiting the variant keeps the value's own JSON type, so a number is not turned into text.
    // If a name repeats, the last value wins.
    for (const EventParameter& p : parameters) std::visit([&](const auto& v) { out[p.name] = v; }, p.value);
    return out;
}

}  // namespace

// Close runs before the lock because it takes the same mutex. An empty directory leaves the log
// closed, and Record then checks events without writing them.
void AnalyticsBackend::Open(const std::string& dataDir, std::uintmax_t maxFileBytes) {
    Close();
    std::lock_guard lock(g_mutex);
    g_dir = dataDir;
    if (dataDir.empty()) return;
    g_installId = LoadInstallId(dataDir);
    g_log = std::make_unique<EventLog>((fs::path(dataDir) / kFileName).string(), maxFileBytes);
}

// Moving the log out leaves the global null, so a Record or Flush that comes next skips it while
// the old log finishes.
void AnalyticsBackend::Close() {
    std::unique_ptr<EventLog> log;
    {
        std::lock_guard lock(g_mutex);
        log = std::move(g_log);
        g_dir.clear();
        g_installId.clear();
    }
    log.reset();  // joins the writer outside the lock
}

void AnalyticsBackend::Flush() {
    std::lock_guard lock(g_mutex);
    if (g_log) g_log->Flush();
}

// Returns whether the event passed the rules, not whether it was written. A refused event is
// logged as an error and leaves no line.
bool AnalyticsBackend::Record(const char* source, const EventRules& rules, const std::string& name,
                              const EventParameters& parameters, const nlohmann::json& extra) {
    if (auto problem = rules.Check(name, parameters)) {
        tw::Log::Error("Analytics: event \"" + name + "\" refused: " + *problem);
        return false;
    }
    nlohmann::json line = {{"time", TimeText(std::chrono::system_clock::now())},
                           {"name", name},
                           {"parameters", ParameterJson(parameters)},
                           {"source", source}};
    // Extra fields go in last and at the top level, so one called "time" or "name" replaces the
    // value set above.
    for (const auto& [key, value] : extra.items()) line[key] = value;
    std::lock_guard lock(g_mutex);
    // Names come from the game and may hold any bytes: an invalid sequence is replaced, not thrown.
    if (g_log) g_log->Append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return true;
}

std::string AnalyticsBackend::InstallId() {
    std::lock_guard lock(g_mutex);
    return g_installId;
}

std::vector<nlohmann::json> AnalyticsBackend::ReadEvents(const std::string& dataDir) {
    std::vector<nlohmann::json> events;
    const fs::path path = fs::path(dataDir) / kFileName;
    // The ".1" file is read first, so its events come before those of the main file. A missing
    // file simply yields no lines.
    for (const fs::path& file : {fs::path(path.string() + ".1"), path}) {
        std::ifstream in(file);
        std::string text;
        while (std::getline(in, text)) {
            auto parsed = nlohmann::json::parse(text, nullptr, false);
            // A line cut short or damaged is skipped, and the events around it are still returned.
            if (!parsed.is_discarded() && parsed.is_object()) events.push_back(std::move(parsed));
        }
    }
    return events;
}

void AnalyticsBackend::Reset() {
    Close();
}

}  // namespace sdk

TW_REGISTER_RESET(sdk::AnalyticsBackend::Reset);
