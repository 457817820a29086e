#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sdk/ads/AdNetworkSettings.h"
#include "sdk/ads/AdTypes.h"

namespace sdk::ads {

// One request the game made of the network, in the order made. Tests read these.
struct AdRequestRecord {
    std::string format;  // initialise, banner, interstitial, rewarded, app-open, consent-update, consent-form
    std::string unitId;
    std::vector<std::string> keywords;
    double gameTime = 0.0;
};

// The process-wide side of the stand-in network: its settings, its random source, its worker
// thread that delivers completions and events after their latency, and the request log.
class AdNetwork {
  public:
    static void Configure(const AdNetworkSettings& settings);
    static AdNetworkSettings Settings();
    static void Seed(uint64_t seed);

    // Runs the action on the worker thread once the network's clock has moved on `delaySeconds`.
    static void Deliver(double delaySeconds, std::function<void()> action);
    // Moves the network's clock to `now` (real seconds of frame time) and waits for the worker to
    // deliver what has come due. Called once a frame on the main thread.
    static void AdvanceTo(double now);
    static double Now();

    // Records a request (main thread) and writes it to the log.
    static void Record(const std::string& format, const std::string& unitId, const AdRequest& request = {});
    static std::vector<AdRequestRecord> Requests();
    static int CountRequests(const std::string& format);

    // Decides the outcome of one load for the unit: draws from the seeded source when the unit's
    // fill rate is below one.
    static UnitBehaviour::Result DrawLoadResult(const std::string& unitId);

    // Stops the worker (dropping what is queued), forgets settings, the log, the initialised
    // state and the drawing layer's bookkeeping.
    static void Reset();
};

}  // namespace sdk::ads
