#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace sdk::ads {

// A multicast event the network raises from its worker threads while the game subscribes from the
// main thread: the handler list is guarded, and handlers run outside the lock.
template <class... Args>
class AdEvent {
  public:
    void operator+=(std::function<void(Args...)> handler) {
        std::lock_guard lock(mutex_);
        handlers_.push_back(std::move(handler));
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        handlers_.clear();
    }
    bool HasHandlers() const {
        std::lock_guard lock(mutex_);
        return !handlers_.empty();
    }
    void Raise(Args... args) const {
        std::vector<std::function<void(Args...)>> copy;
        {
            std::lock_guard lock(mutex_);
            copy = handlers_;
        }
        for (auto& h : copy) h(args...);
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void(Args...)>> handlers_;
};

}  // namespace sdk::ads
