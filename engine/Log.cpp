/*
 * Sends each line first to the live captures and then, if echo and level allow, to standard error.
 * One mutex guards the settings, the capture list and the appending of lines, so threads can log
 * at the same time. Captures register themselves by address while they live.
 */
#include "engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace tw {
namespace {
std::mutex g_mutex;
LogLevel g_minLevel = LogLevel::Info;
bool g_echo = true;
std::vector<LogCapture*> g_captures;
}  // namespace

void Log::Info(const std::string& line) {
    Write(LogLevel::Info, line);
}
void Log::Error(const std::string& line) {
    Write(LogLevel::Error, line);
}

void Log::Write(LogLevel level, const std::string& line) {
    std::lock_guard lock(g_mutex);
    // Comes before the filters, so captures also get lines that the level or echo setting keeps
    // off standard error.
    for (LogCapture* c : g_captures) c->lines_.push_back({level, line});
    if (!g_echo || level < g_minLevel) return;
    std::fprintf(stderr, "%s %s\n", level == LogLevel::Error ? "[error]" : "[info]", line.c_str());
}

void Log::SetMinLevel(LogLevel level) {
    std::lock_guard lock(g_mutex);
    g_minLevel = level;
}

LogLevel Log::MinLevel() {
    std::lock_guard lock(g_mutex);
    return g_minLevel;
}

void Log::SetEchoToStderr(bool echo) {
    std::lock_guard lock(g_mutex);
    g_echo = echo;
}

LogCapture::LogCapture(bool silence) : silence_(silence) {
    std::lock_guard lock(g_mutex);
    // Saved for the destructor to put back. Nested captures restore the right value when they end
    // in reverse order, as scoped objects do.
    previousEcho_ = g_echo;
    if (silence_) g_echo = false;
    g_captures.push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(g_mutex);
    g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
    g_echo = previousEcho_;
}

bool LogCapture::Contains(const std::string& fragment) const {
    return Count(fragment) > 0;
}

bool LogCapture::ContainsError(const std::string& fragment) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.level == LogLevel::Error && l.text.find(fragment) != std::string::npos;
    });
}

int LogCapture::Count(const std::string& fragment) const {
    // Counts lines, not occurrences: a line holding the fragment twice adds 1.
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.text.find(fragment) != std::string::npos;
    }));
}

}  // namespace tw
