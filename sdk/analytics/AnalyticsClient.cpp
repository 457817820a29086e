/*
 * Checks events against the rules of their path and passes the accepted ones to the back end,
 * holding them until the dependency check has answered. CheckAndFixDependenciesAsync starts a
 * worker that waits out the latency and posts Deliver to the main thread; Deliver runs the
 * continuations, then sets the state and sends or drops the held events. These steps share one
 * ClientState behind one mutex, which is released before continuations run and before events are
 * recorded. Reset raises a generation number, so the answer of an earlier check is ignored.
 */
#include "sdk/analytics/AnalyticsClient.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/ResetRegistry.h"
#include "sdk/analytics/AnalyticsBackend.h"

namespace sdk {
namespace {

using Clock = std::chrono::system_clock;

// An event that passed the rules while the state was Checking. Submit takes loggedAt, so the wait
// does not move the event into another session.
struct HeldEvent {
    AnalyticsClient::Path path;
    std::string name;
    EventParameters parameters;
    Clock::time_point loggedAt;
};

struct ClientState {
    std::mutex mutex;
    std::condition_variable wake;
    AnalyticsClientSettings settings;
    AnalyticsClient::State state = AnalyticsClient::State::Checking;
    std::thread checker;
    // Stays true after the answer so that no second worker starts; Reset clears it.
    bool checkStarted = false;
    bool answerReady = false;
    // Goes back to false when a caller comes after the answer, which lets Deliver run once more.
    bool answerDelivered = false;
    bool hurry = false;
    // Copied into each check and posted delivery; a mismatch means Reset has run since.
    unsigned generation = 0;
    std::vector<std::function<void(DependencyStatus)>> continuations;
    std::vector<HeldEvent> held;

    bool collection = true;
    std::string userId;
    nlohmann::json userProperties = nlohmann::json::object();
    std::chrono::seconds sessionTimeout = AnalyticsClient::kDefaultSessionTimeout;
    Clock::time_point lastEvent{};
    // Start of the session in seconds since the epoch; 0 means no session yet.
    long long sessionId = 0;
};

ClientState& S() {
    static ClientState state;
    return state;
}

// Indexed by the enum value, so the order must match DependencyStatus: "UnavailableInvalid" is
// index 2 in both.
const char* const kNames[] = {"Available",
                              "UnavailableDisabled",
                              "UnavailableInvalid",
                              "UnavailableMissing",
                              "UnavailablePermission",
                              "UnavailableUpdating",
                              "UnavailableUpdaterequired",
                              "UnavailableOther"};

// Called with the lock held: the fields every event line carries for this user and session.
nlohmann::json EventContext(ClientState& s, Clock::time_point now) {
    // The gap is measured from the previous event, not from the session's start. With a timeout of
    // 1800 s, an event 1800 s after the last one stays in the session and one 1801 s after it
    // opens a new one.
    if (s.sessionId == 0 || now - s.lastEvent > s.sessionTimeout)
        s.sessionId = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    s.lastEvent = now;
    nlohmann::json extra = {{"session_id", s.sessionId}};
    if (!s.userId.empty()) extra["user_id"] = s.userId;
    if (!s.userProperties.empty()) extra["user_properties"] = s.userProperties;
    return extra;
}

// An event held until the set-up keeps the time it was logged at. Client events carry the user
// and session; the engine's service events carry the install id.
void Send(AnalyticsClient::Path path, const std::string& name, const EventParameters& parameters,
          Clock::time_point loggedAt) {
    ClientState& s = S();
    nlohmann::json extra = nlohmann::json::object();
    if (path == AnalyticsClient::Path::Client) {
        std::lock_guard lock(s.mutex);
        // Collection is tested when the event goes out, not when it was logged, so a continuation
        // that turns it off also stops held client events. Service events skip this test.
        if (!s.collection) return;
        extra = EventContext(s, loggedAt);
    } else if (const std::string id = AnalyticsBackend::InstallId(); !id.empty()) {
        extra["install_id"] = id;
    }
    extra["time"] = AnalyticsBackend::TimeText(loggedAt);
    const bool client = path == AnalyticsClient::Path::Client;
    AnalyticsBackend::Record(client ? "client" : "service",
                             client ? EventRules::Client() : EventRules::Service(), name, parameters, extra);
}

// Main thread: hands the answer to the continuations, then lets the held events go (or drops them).
void Deliver(unsigned generation) {
    ClientState& s = S();
    std::vector<std::function<void(DependencyStatus)>> continuations;
    DependencyStatus status;
    {
        std::lock_guard lock(s.mutex);
        // Finish may deliver before the posted call arrives; answerDelivered then makes the later
        // call return here.
        if (generation != s.generation || !s.answerReady || s.answerDelivered) return;
        s.answerDelivered = true;
        // Taken out under the lock and run without it, because a continuation may call client
        // methods that lock the same mutex.
        continuations.swap(s.continuations);
        status = s.settings.dependencyResult;
    }
    for (auto& continuation : continuations) {
        try {
            continuation(status);
        } catch (const std::exception& e) {
            tw::Log::Error(std::string("Analytics: the set-up failed: ") + e.what());
        }
    }
    std::vector<HeldEvent> held;
    {
        std::lock_guard lock(s.mutex);
        // A continuation may have called Reset, whose fresh state must not be overwritten.
        if (generation != s.generation) return;
        // Set only after the continuations: during the first delivery the state is still Checking,
        // so events they log join the held ones, and a user id they set goes on the held client
        // events too.
        s.state = status == DependencyStatus::Available ? AnalyticsClient::State::Ready
                                                        : AnalyticsClient::State::Unavailable;
        held.swap(s.held);
    }
    if (status == DependencyStatus::Available) {
        for (const HeldEvent& e : held) Send(e.path, e.name, e.parameters, e.loggedAt);
    } else if (!held.empty()) {
        tw::Log::Info("Analytics: " + std::to_string(held.size()) +
                      " event(s) logged before the set-up were dropped: the client is unavailable");
    }
}

// Needs the lock held and returns with it held. Moving the thread out first leaves nothing for a
// second call to join, and the lock is let go during the join because the worker needs it to
// finish.
void JoinChecker(ClientState& s, std::unique_lock<std::mutex>& lock) {
    if (!s.checker.joinable()) return;
    std::thread worker = std::move(s.checker);
    s.hurry = true;
    s.wake.notify_all();
    lock.unlock();
    worker.join();
    lock.lock();
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
    return kNames[static_cast<int>(status)];
}

std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name) {
    for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
        if (name == kNames[i]) return static_cast<DependencyStatus>(i);
    return std::nullopt;
}

void AnalyticsClient::Configure(const AnalyticsClientSettings& settings) {
    std::lock_guard lock(S().mutex);
    S().settings = settings;
}

void AnalyticsClient::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) {
    ClientState& s = S();
    std::lock_guard lock(s.mutex);
    if (continuation) s.continuations.push_back(std::move(continuation));
    if (s.answerDelivered) {
        // Already answered: a later caller hears the same result on the next frame.
        s.answerDelivered = false;
        tw::MainThread::Post([g = s.generation] { Deliver(g); });
        return;
    }
    // While a check or a repeated delivery is pending, the continuation just added to the list
    // will be run by it, so nothing new is started.
    if (s.checkStarted) return;
    s.checkStarted = true;
    s.checker = std::thread([&s, generation = s.generation] {
        std::unique_lock workerLock(s.mutex);
        s.wake.wait_for(workerLock, s.settings.checkLatency, [&] { return s.hurry; });
        if (generation != s.generation) return;
        s.answerReady = true;
        tw::MainThread::Post([generation] { Deliver(generation); });
    });
}

void AnalyticsClient::SetAnalyticsCollectionEnabled(bool enabled) {
    std::lock_guard lock(S().mutex);
    S().collection = enabled;
}

void AnalyticsClient::SetUserProperty(const std::string& name, const std::string& value) {
    std::lock_guard lock(S().mutex);
    S().userProperties[name] = value;
}

void AnalyticsClient::SetUserId(const std::string& id) {
    std::lock_guard lock(S().mutex);
    S().userId = id;
}

void AnalyticsClient::SetSessionTimeoutDuration(std::chrono::seconds timeout) {
    std::lock_guard lock(S().mutex);
    S().sessionTimeout = timeout;
}

void AnalyticsClient::LogEvent(const std::string& name) {
    LogEvent(name, {});
}

void AnalyticsClient::LogEvent(const std::string& name, const EventParameters& parameters) {
    Submit(Path::Client, name, parameters);
}

bool AnalyticsClient::Submit(Path path, const std::string& name, const EventParameters& parameters) {
    const EventRules& rules = path == Path::Client ? EventRules::Client() : EventRules::Service();
    // Checked before the state, so a bad event gives false even when the client is unavailable.
    if (auto problem = rules.Check(name, parameters)) {
        tw::Log::Error("Analytics: event \"" + name + "\" refused: " + *problem);
        return false;
    }
    ClientState& s = S();
    {
        std::lock_guard lock(s.mutex);
        if (s.state == State::Unavailable) return true;
        if (s.state == State::Checking) {
            s.held.push_back({path, name, parameters, Clock::now()});
            return true;
        }
    }
    // Called without the lock, which Send takes itself for client events.
    Send(path, name, parameters, Clock::now());
    return true;
}

std::string AnalyticsClient::GetAppInstanceId() {
    return AnalyticsBackend::InstallId();
}

AnalyticsClient::State AnalyticsClient::state() {
    std::lock_guard lock(S().mutex);
    return S().state;
}

int AnalyticsClient::heldEvents() {
    std::lock_guard lock(S().mutex);
    return static_cast<int>(S().held.size());
}

void AnalyticsClient::Finish() {
    ClientState& s = S();
    unsigned generation;
    {
        std::unique_lock lock(s.mutex);
        // The worker cuts its wait short and sets answerReady, so Deliver can run here without
        // waiting for the main thread's queue. If no check was started, Deliver returns at once
        // and held events stay held.
        JoinChecker(s, lock);
        generation = s.generation;
    }
    Deliver(generation);
}

void AnalyticsClient::Reset() {
    ClientState& s = S();
    std::unique_lock lock(s.mutex);
    // Raised before the join, so a worker woken by it sees a new number and posts nothing.
    ++s.generation;
    JoinChecker(s, lock);
    s.settings = {};
    s.state = State::Checking;
    // Cleared after the join, since hurry left true would make the next check skip its latency.
    s.checkStarted = s.answerReady = s.answerDelivered = s.hurry = false;
    s.continuations.clear();
    s.held.clear();
    s.collection = true;
    s.userId.clear();
    s.userProperties = nlohmann::json::object();
    s.sessionTimeout = kDefaultSessionTimeout;
    s.lastEvent = {};
    s.sessionId = 0;
}

}  // namespace sdk

TW_REGISTER_RESET(sdk::AnalyticsClient::Reset);
