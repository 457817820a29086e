#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace sdk {

// Appends text lines to a file from a worker thread, so a caller never waits on the disk. Each
// line goes out in one append, so a process killed mid-way leaves at most a torn last line, which
// the next opening closes off with a newline before anything new is written. When the file would
// grow past the size limit it is renamed to "<path>.1" (replacing an older one) and a new file is
// started, so the log never takes more than twice the limit.
class EventLog {
  public:
    EventLog(std::string path, std::uintmax_t maxBytes);
    // Writes out everything appended, forces it to the disk and stops the worker.
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Queues one line (without its newline).
    void Append(std::string line);
    // Waits until every line appended so far is written and on the disk.
    void Flush();

    const std::string& path() const { return path_; }
    std::string rotatedPath() const { return path_ + ".1"; }

  private:
    void Run();
    bool OpenFile();
    void WriteLine(const std::string& line);
    void Rotate();

    const std::string path_;
    const std::uintmax_t maxBytes_;
    int fd_ = -1;
    std::uintmax_t size_ = 0;
    bool openFailed_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::string> queue_;
    std::uint64_t appended_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t syncRequested_ = 0;
    std::uint64_t synced_ = 0;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace sdk
