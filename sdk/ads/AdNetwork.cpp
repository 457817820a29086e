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

using Clock = std::chrono::steady_clock;

struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::multimap<Clock::time_point, std::function<void()>> queue;
    std::thread thread;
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

    void Loop() {
        std::unique_lock lock(mutex);
        while (!stop) {
            if (queue.empty()) {
                idle.notify_all();
                wake.wait(lock);
                continue;
            }
            auto first = queue.begin();
            if (Clock::now() < first->first) {
                wake.wait_until(lock, first->first);
                continue;
            }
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
    const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(delaySeconds < 0 ? 0 : delaySeconds));
    w.queue.emplace(due, std::move(action));
    w.wake.notify_all();
}

void AdNetwork::WaitIdle(double horizonSeconds) {
    Worker& w = W();
    std::unique_lock lock(w.mutex);
    const auto horizon = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(horizonSeconds));
    w.idle.wait_until(lock, horizon, [&] {
        if (w.running) return false;
        return w.queue.empty() || w.queue.begin()->first > horizon;
    });
}

void AdNetwork::Record(const std::string& format, const std::string& unitId, const AdRequest& request) {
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
