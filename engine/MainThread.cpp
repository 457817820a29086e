/*
 * Hands actions from posting threads to whichever thread calls Drain, through one queue under a
 * mutex.
 */
#include "engine/MainThread.h"
#include "engine/ResetRegistry.h"

#include <deque>
#include <mutex>

namespace tw {
namespace {
std::mutex g_mutex;
std::deque<std::function<void()>> g_queue;
}  // namespace

void MainThread::Post(std::function<void()> action) {
    std::lock_guard lock(g_mutex);
    g_queue.push_back(std::move(action));
}

int MainThread::Drain() {
    {
        std::lock_guard lock(g_mutex);
        if (g_queue.empty()) return 0;  // the usual frame: no queue built
    }
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(g_mutex);
        // Taking the whole batch lets actions run without the lock, so an action may itself call
        // Post without deadlock. What it posts waits for the next Drain.
        batch.swap(g_queue);
    }
    for (auto& action : batch) action();
    return static_cast<int>(batch.size());
}

int MainThread::Pending() {
    std::lock_guard lock(g_mutex);
    return static_cast<int>(g_queue.size());
}

void MainThread::Clear() {
    std::lock_guard lock(g_mutex);
    g_queue.clear();
}

TW_REGISTER_RESET(MainThread::Clear);

}  // namespace tw
