#pragma once
#include <functional>

namespace tw {

// Other threads queue actions here; the engine runs them on the main thread at the start of the
// next frame, in the order they were queued.
class MainThread {
  public:
    static void Post(std::function<void()> action);
    static int Drain();
    static int Pending();
    static void Clear();
};

}  // namespace tw
