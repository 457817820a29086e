#include "sdk/ads/AdNetwork.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "engine/Log.h"
#include "engine/ResetRegistry.h"
#include "engine/Time.h"
#include "sdk/ads/AdLayer.h"
#include "sdk/ads/MobileAds.h"

namespace sdk::ads {
namespace {

// The network's clock is the game's real (unscaled) frame time, advanced once a frame by the
// drawing layer; the worker thread delivers what has come due and the frame waits for it. So a
// run answers in the same frames every time, however fast or slow the machine steps them.
struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::multimap<double, std::function<void()>> queue;
    std::thread thread;
    double now = 0.0;
    bool stop = false;
    bool running = false;  // an action is being run right now

    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stop = true;
            wake.notify_all();
        }
        if (thread.joinable()) thread.join();
    }

    bool DueWork() const { return !queue.empty() && queue.begin()->first <= now; }

    void Loop() {
        std::unique_lock lock(mutex);
        while (!stop) {
            if (!DueWork()) {
                idle.notify_all();
                wake.wait(lock);
                continue;
            }
            auto first = queue.begin();
            std::function<void()> action = std::move(first->second);
            queue.erase(first);
            running = true;
            lock.unlock();
            action();
            action = nullptr;  // captured state goes on this thread, before the lock is taken again
            lock.lock();
            running = false;
            idle.notify_all();
        }
    }
};

struct State {
    std::mutex mutex;
    AdNetworkSettings settings;
    std::mt19937_64 random{1};
    std::vector<AdRequestRecord> requests;
};

State& S() {
    static State s;
    return s;
}

Worker& W() {
    static Worker w;
    return w;
}

void EnsureWorker(Worker& w) {
    // Called with w.mutex held.
    if (w.thread.joinable()) return;
    w.stop = false;
    w.thread = std::thread([&w] { w.Loop(); });
}

}  // namespace

void AdNetwork::Configure(const AdNetworkSettings& settings) {
    std::lock_guard lock(S().mutex);
    S().settings = settings;
}

AdNetworkSettings AdNetwork::Settings() {
    std::lock_guard lock(S().mutex);
    return S().settings;
}

void AdNetwork::Seed(uint64_t seed) {
    std::lock_guard lock(S().mutex);
    S().random.seed(seed);
}

void AdNetwork::Deliver(double delaySeconds, std::function<void()> action) {
    Worker& w = W();
    std::lock_guard lock(w.mutex);
    EnsureWorker(w);
    w.queue.emplace(w.now + (delaySeconds > 0 ? delaySeconds : 0.0), std::move(action));
    w.wake.notify_all();
}

void AdNetwork::AdvanceTo(double now) {
    Worker& w = W();
    std::unique_lock lock(w.mutex);
    if (now > w.now) w.now = now;
    if (!w.thread.joinable()) return;
    w.wake.notify_all();
    // A handler that hangs must not freeze the game: the frame waits a bounded time.
    w.idle.wait_for(lock, std::chrono::milliseconds(500), [&] { return !w.running && !w.DueWork(); });
}

double AdNetwork::Now() {
    std::lock_guard lock(W().mutex);
    return W().now;
}

void AdNetwork::Record(const std::string& format, const std::string& unitId, const AdRequest& request) {
    AdLayer::EnsureExists();  // it keeps the network's clock
    AdRequestRecord record{format, unitId, request.keywords, tw::Time::time};
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(2);
    line << "ad network: " << format << " request";
    if (!unitId.empty()) line << " for " << unitId;
    for (const std::string& k : request.keywords) line << " [" << k << "]";
    line << " at " << record.gameTime << " s";
    {
        std::lock_guard lock(S().mutex);
        S().requests.push_back(std::move(record));
    }
    tw::Log::Info(line.str());
}

std::vector<AdRequestRecord> AdNetwork::Requests() {
    std::lock_guard lock(S().mutex);
    return S().requests;
}

int AdNetwork::CountRequests(const std::string& format) {
    std::lock_guard lock(S().mutex);
    int n = 0;
    for (const auto& r : S().requests) n += r.format == format;
    return n;
}

UnitBehaviour::Result AdNetwork::DrawLoadResult(const std::string& unitId) {
    std::lock_guard lock(S().mutex);
    const UnitBehaviour& unit = S().settings.For(unitId);
    if (unit.result != UnitBehaviour::Result::Fill || unit.fillRate >= 1.0) return unit.result;
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    return draw(S().random) < unit.fillRate ? UnitBehaviour::Result::Fill : UnitBehaviour::Result::NoFill;
}

void AdNetwork::Reset() {
    Worker& w = W();
    {
        std::lock_guard lock(w.mutex);
        w.stop = true;
        w.wake.notify_all();
    }
    if (w.thread.joinable()) w.thread.join();
    {
        std::lock_guard lock(w.mutex);
        w.queue.clear();
        w.stop = false;
        w.now = 0.0;
    }
    {
        std::lock_guard lock(S().mutex);
        S().settings = AdNetworkSettings{};
        S().random.seed(1);
        S().requests.clear();
    }
    MobileAds::Reset();
    AdLayer::Reset();
}

}  // namespace sdk::ads

TW_REGISTER_RESET(sdk::ads::AdNetwork::Reset);
