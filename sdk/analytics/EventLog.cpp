/*
 * Moves lines from callers to a file through a queue and one worker thread. Append queues and
 * counts a line; Run writes it with the mutex released, so callers do not wait for the disk. Flush
 * notes the count appended so far and sleeps until the worker has synced that many. The file
 * descriptor and size belong to the worker alone until the destructor has joined it.
 */
#include "sdk/analytics/EventLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/Log.h"

namespace sdk {

// The worker starts in the initializer list; worker_ is declared last in the class, so the mutex
// and queue it uses already exist.
EventLog::EventLog(std::string path, std::uintmax_t maxBytes)
    : path_(std::move(path)), maxBytes_(maxBytes), worker_([this] { Run(); }) {}

EventLog::~EventLog() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
    if (fd_ >= 0) {
        ::fsync(fd_);
        ::close(fd_);
    }
}

void EventLog::Append(std::string line) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(line));
        ++appended_;
    }
    wake_.notify_one();
}

void EventLog::Flush() {
    std::unique_lock lock(mutex_);
    // Lines appended after this point do not prolong the wait: with 5 appended, it ends once
    // synced_ reaches 5.
    const std::uint64_t target = appended_;
    syncRequested_ = std::max(syncRequested_, target);
    wake_.notify_one();
    done_.wait(lock, [&] { return synced_ >= target; });
}

void EventLog::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !queue_.empty() || syncRequested_ > synced_; });
        while (!queue_.empty()) {
            std::string line = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            WriteLine(line);
            lock.lock();
            // Counted even when WriteLine could not write, so a Flush still ends if the file will
            // not open.
            ++written_;
        }
        if (syncRequested_ > synced_) {
            const std::uint64_t reached = written_;
            lock.unlock();
            if (fd_ >= 0) ::fdatasync(fd_);
            lock.lock();
            synced_ = reached;
            done_.notify_all();
        }
        if (stop_ && queue_.empty()) {
            // Releases a Flush still waiting when the worker stops.
            synced_ = written_;
            done_.notify_all();
            return;
        }
    }
}

bool EventLog::OpenFile() {
    if (fd_ >= 0) return true;
    // One failed open is final for this object, which keeps the error to a single log line.
    if (openFailed_) return false;
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        openFailed_ = true;
        tw::Log::Error("Analytics: cannot open " + path_ + " (" + std::strerror(errno) +
                       "); events are not recorded");
        return false;
    }
    struct stat st {};
    size_ = ::fstat(fd_, &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
    // A run killed in the middle of a line left it unfinished: close it off so the next line
    // starts on its own.
    if (size_ > 0) {
        char last = '\n';
        // fd_ is write-only, so the last byte is read through a second descriptor; if that fails,
        // the line counts as finished.
        const int reader = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (reader >= 0) {
            if (::pread(reader, &last, 1, static_cast<off_t>(size_ - 1)) != 1) last = '\n';
            ::close(reader);
        }
        if (last != '\n' && ::write(fd_, "\n", 1) == 1) ++size_;
    }
    return true;
}

void EventLog::Rotate() {
    ::fsync(fd_);
    ::close(fd_);
    // OpenFile returns early while fd_ is set, so it must be cleared before reopening.
    fd_ = -1;
    std::error_code ec;
    std::filesystem::rename(path_, rotatedPath(), ec);
    if (ec) tw::Log::Error("Analytics: cannot rotate " + path_ + " (" + ec.message() + ")");
    OpenFile();
    if (ec && fd_ >= 0) {
        // The old file could not be moved aside: start it afresh rather than grow without bound.
        if (::ftruncate(fd_, 0) == 0) size_ = 0;
    }
}

void EventLog::WriteLine(const std::string& line) {
    if (!OpenFile()) return;
    const std::string text = line + "\n";
    // With a limit of 100 and 90 bytes in the file, a 10-byte text still fits and an 11-byte one
    // rotates. A line over the limit goes whole into an empty file.
    if (size_ > 0 && size_ + text.size() > maxBytes_) {
        Rotate();
        if (fd_ < 0) return;
    }
    const char* data = text.data();
    size_t left = text.size();
    // write may take only part of the text, so the rest is sent in further calls.
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            tw::Log::Error("Analytics: cannot write " + path_ + " (" + std::strerror(errno) + ")");
            return;
        }
        data += n;
        left -= static_cast<size_t>(n);
        size_ += static_cast<std::uintmax_t>(n);
    }
}

}  // namespace sdk
