#pragma once
#include <functional>
#include <string>
#include <vector>

namespace tw {

enum class LogLevel { Info = 0, Error = 1 };

// Plain log lines on standard error. Tests capture them with LogCapture.
class Log {
  public:
    static void Info(const std::string& line);
    static void Error(const std::string& line);
    static void Write(LogLevel level, const std::string& line);

    // Lines below this level are dropped (the --log-level option).
    static void SetMinLevel(LogLevel level);
    static LogLevel MinLevel();
    // When false nothing is written to standard error (captures still see every line).
    static void SetEchoToStderr(bool echo);
};

struct LogLine {
    LogLevel level;
    std::string text;
};

// Collects every line logged while it is alive (nested captures each see every line).
class LogCapture {
  public:
    explicit LogCapture(bool silence = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(const std::string& fragment) const;
    bool ContainsError(const std::string& fragment) const;
    int Count(const std::string& fragment) const;
    void Clear() { lines_.clear(); }

  private:
    friend class Log;
    std::vector<LogLine> lines_;
    bool silence_;
    bool previousEcho_;
};

}  // namespace tw
