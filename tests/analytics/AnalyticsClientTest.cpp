// The analytics stand-in: name rules, the hold until set-up, the per-install id and the log file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "analytics/FirebaseAnalyticsInitialization.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "sdk/analytics/AnalyticsService.h"
#include "sdk/analytics/EventLog.h"
#include "tests/analytics/AnalyticsTestSupport.h"

namespace analytics_test {
namespace {

namespace fs = std::filesystem;

// Follows an analytics event from the call to its line in a JSON log on disk. The client or
// service rules check the name and parameters, AnalyticsClient holds what was accepted until the
// dependency check has answered, and AnalyticsBackend owns the install id and reads the written
// events back. The last tests use EventLog alone, for flushing, rotation and a killed writer. The
// client and backend are reached through static calls, so a test sets the check's answer first,
// runs until it arrives and only then reads the events.
TEST(EventNames, FollowTheBackEndRules) {
    const std::string forty(40, 'a');
    struct Case {
        const char* path;  // "client" or "service"
        std::string name;
        sdk::EventParameters parameters;
        bool accepted;
    };
    // The client cases sit around its limits: 40 characters pass and 41 fail, a space is fine
    // inside a name but not at its end, and a digit can't come first. Parameters are refused for a
    // bad name, a repeated name or a text of 101 characters. The service takes "1.0.0", which has
    // the leading digit and the dots, but still refuses a line break or 101 characters.
    const Case cases[] = {
        {"client", "Selected Level7", {}, true},
        {"client", "Kart_Unlocked3", {}, true},
        {"client", forty, {}, true},
        {"client", forty + "a", {}, false},
        {"client", "", {}, false},
        {"client", "7th level", {}, false},
        {"client", "level-7", {}, false},
        {"client", "Level7 ", {}, false},
        {"client", "caf\xc3\xa9", {}, false},
        {"client", "ok", {{"bad name", std::int64_t{1}}}, false},
        {"client", "ok", {{"a", std::int64_t{1}}, {"a", std::int64_t{2}}}, false},
        {"client", "ok", {{"text", std::string(101, 'x')}}, false},
        {"service", "1.0.0", {}, true},
        {"service", "Level_start", {{"start_index", std::int64_t{7}}}, true},
        {"service", std::string(101, 'v'), {}, false},
        {"service", "line\nbreak", {}, false},
    };
    for (const Case& c : cases) {
        const auto& rules =
            std::string(c.path) == "client" ? sdk::EventRules::Client() : sdk::EventRules::Service();
        // Check returns an optional that is empty when the event is accepted, hence the negation.
        EXPECT_EQ(!rules.Check(c.name, c.parameters).has_value(), c.accepted)
            << c.path << " \"" << c.name << "\"";
    }
}

TEST_F(AnalyticsWorld, EachRefusedEventIsOneErrorLineAndNothingWritten) {
    sdk::AnalyticsClient::Configure({sdk::DependencyStatus::Available, std::chrono::milliseconds(0)});
    sdk::AnalyticsClient::CheckAndFixDependenciesAsync(nullptr);
    ASSERT_TRUE(RunUntilAnswered());
    // The capture starts after the set-up has been answered, so the line counts below cover just
    // the four events.
    tw::LogCapture log;
    sdk::AnalyticsClient::LogEvent("no-dashes");
    sdk::AnalyticsClient::LogEvent(std::string(41, 'x'));
    sdk::AnalyticsService::CustomEvent("");
    sdk::AnalyticsClient::LogEvent("Fine");
    EXPECT_EQ(log.Count("refused"), 3);
    // Three lines in total, all of them refusals, also shows that the accepted event logs nothing.
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(Names(), std::vector<std::string>{"Fine"});
}

TEST_F(AnalyticsWorld, EventsBeforeTheSetUpWaitForItAndCarryTheInstallsUser) {
    sdk::AnalyticsClient::LogEvent("Selected Level7");
    sdk::AnalyticsService::CustomEvent("Level_start", {{"start_index", std::int64_t{7}}});
    tw::Scene& scene = *tw::SceneManager::ActiveScene();
    auto* setUp = scene.CreateObject("Analytics")->AddComponent<FirebaseAnalyticsInitialization>();
    tw::HeadlessRunner runner;
    runner.StepFrame();
    EXPECT_TRUE(Events().empty());  // still checking
    // Client and service events wait in the same queue, so one of each makes 2.
    EXPECT_EQ(sdk::AnalyticsClient::heldEvents(), 2);
    ASSERT_TRUE(RunUntilAnswered());
    EXPECT_TRUE(setUp->firebaseInitialized);
    EXPECT_EQ(setUp->dependencyStatus, sdk::DependencyStatus::Available);

    const auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["name"], "Selected Level7");
    EXPECT_EQ(events[0]["source"], "client");
    // An event without parameters is written with an empty object, so readers can rely on the
    // field being there.
    EXPECT_EQ(events[0]["parameters"], nlohmann::json::object());
    // The set-up ran before the held events went out, so they carry its values.
    const std::string id = sdk::AnalyticsClient::GetAppInstanceId();
    EXPECT_EQ(id.size(), 32u);
    // The event was logged before the set-up ran, so the id must be attached when the event goes
    // out, not when it is logged.
    EXPECT_EQ(events[0]["user_id"], id);
    EXPECT_EQ(events[0]["user_properties"]["sign_up_method"], "Google");
    EXPECT_EQ(events[1]["name"], "Level_start");
    EXPECT_EQ(events[1]["parameters"]["start_index"], 7);
    EXPECT_EQ(events[1]["source"], "service");
    for (const auto& e : events) EXPECT_TRUE(e.contains("time")) << e;
}

TEST_F(AnalyticsWorld, AFailedCheckIsOneErrorLineAndSendsNothingThen) {
    // The backend is closed and opened again so that the check answers with a failure this time.
    sdk::AnalyticsBackend::Close();
    Open(sdk::DependencyStatus::UnavailableMissing);
    tw::LogCapture log;
    tw::Scene& scene = *tw::SceneManager::ActiveScene();
    auto* setUp = scene.CreateObject("Analytics")->AddComponent<FirebaseAnalyticsInitialization>();
    sdk::AnalyticsClient::LogEvent("Selected Level7");
    setUp->LogEvent("Early");
    ASSERT_TRUE(RunUntilAnswered());
    sdk::AnalyticsClient::LogEvent("Completed Level7");
    setUp->LogEvent("Late");
    sdk::AnalyticsService::CustomEvent("1.0.0");

    EXPECT_FALSE(setUp->firebaseInitialized);
    int errors = 0;
    for (const auto& line : log.Lines()) errors += line.level == tw::LogLevel::Error;
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(log.ContainsError("Could not resolve all Firebase dependencies: UnavailableMissing"));
    // Five events are tried, two before the answer and three after it, yet just one line speaks of
    // dropping.
    EXPECT_EQ(log.Count("dropped"), 1);
    EXPECT_FALSE(log.Contains("Late"));
    EXPECT_TRUE(Events().empty());
    // The log file must not even be created when nothing could be sent.
    EXPECT_FALSE(fs::exists(fs::path(dir) / "analytics.jsonl"));
}

TEST_F(AnalyticsWorld, HeldEventsAreNotLostWhenTheGameEndsBeforeTheAnswer) {
    // The answer is 30 seconds away and one frame is run, so the event can reach the log only
    // through Finish.
    sdk::AnalyticsClient::Configure({sdk::DependencyStatus::Available, std::chrono::seconds(30)});
    tw::Scene& scene = *tw::SceneManager::ActiveScene();
    scene.CreateObject("Analytics")->AddComponent<FirebaseAnalyticsInitialization>();
    tw::HeadlessRunner runner;
    runner.StepFrame();
    sdk::AnalyticsClient::LogEvent("Selected Level7");
    sdk::AnalyticsClient::Finish();  // at exit: the check answers at once
    // Closing comes before reading, since lines are certain to be on disk only once the log is
    // closed.
    sdk::AnalyticsBackend::Close();
    const auto events = sdk::AnalyticsBackend::ReadEvents(dir);
    ASSERT_EQ(events.size(), 1u);
    // The property is set by the set-up, so finding it here shows that Finish ran the set-up's
    // answer before sending the held event.
    EXPECT_EQ(events[0]["user_properties"]["sign_up_method"], "Google");
}

TEST_F(AnalyticsWorld, CollectionSwitchedOffSendsNothing) {
    sdk::AnalyticsClient::CheckAndFixDependenciesAsync(nullptr);
    ASSERT_TRUE(RunUntilAnswered());
    sdk::AnalyticsClient::SetAnalyticsCollectionEnabled(false);
    sdk::AnalyticsClient::LogEvent("Hidden");
    sdk::AnalyticsClient::SetAnalyticsCollectionEnabled(true);
    sdk::AnalyticsClient::LogEvent("Shown");
    // Hidden is discarded, not held: switching collection back on doesn't bring it out.
    EXPECT_EQ(Names(), std::vector<std::string>{"Shown"});
}

TEST_F(AnalyticsWorld, TheUserIdIsMadeOncePerInstall) {
    const std::string first = sdk::AnalyticsBackend::InstallId();
    // Opening the same directory again stands for a second start of the game, which must read the
    // stored id back.
    sdk::AnalyticsBackend::Open(dir);
    EXPECT_EQ(sdk::AnalyticsBackend::InstallId(), first);

    const std::string other = FreshDir();
    sdk::AnalyticsBackend::Open(other);
    EXPECT_NE(sdk::AnalyticsBackend::InstallId(), first);

    // A damaged id file is kept aside, not overwritten, and a new id is made.
    std::ofstream(fs::path(other) / "analytics-install-id") << "not an id\n";
    tw::LogCapture log;
    sdk::AnalyticsBackend::Open(other);
    EXPECT_EQ(sdk::AnalyticsBackend::InstallId().size(), 32u);
    EXPECT_EQ(log.Count("damaged"), 1);
    std::ifstream aside(fs::path(other) / "analytics-install-id.bad");
    std::string kept;
    std::getline(aside, kept);
    EXPECT_EQ(kept, "not an id");
    // This directory is the test's own, apart from the fixture's dir, so it is removed here, after
    // the backend using it is closed.
    sdk::AnalyticsBackend::Close();
    fs::remove_all(other);
}

class EventLogFile : public AnalyticsWorld {
  protected:
    std::string Path() const { return (fs::path(dir) / "log.jsonl").string(); }
    // The last line is returned even if it has no newline, because getline fails only when it
    // reads nothing at all.
    static std::vector<std::string> Lines(const std::string& path) {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
};

TEST_F(EventLogFile, EverythingAppendedIsOnDiskOnceClosed) {
    {
        // The inner block ends the log's life before the file is read. The limit of 1 MiB is far
        // above the 5,000 bytes or less written here, so nothing rotates.
        sdk::EventLog log(Path(), 1u << 20);
        for (int i = 0; i < 500; ++i) log.Append("{\"n\":" + std::to_string(i) + "}");
    }
    const auto lines = Lines(Path());
    ASSERT_EQ(lines.size(), 500u);
    EXPECT_EQ(lines.back(), "{\"n\":499}");
}

TEST_F(EventLogFile, RotatesAtTheSizeLimitKeepingOneOlderFile) {
    const std::uintmax_t limit = 1000;
    {
        sdk::EventLog log(Path(), limit);
        // Counting from 100 keeps each number at three digits and so each line at 10 bytes. The
        // 250 lines make 2,500 bytes, more than two files of 1,000 can hold, so the oldest lines
        // have to go.
        for (int i = 0; i < 250; ++i)
            log.Append("{\"n\":" + std::to_string(100 + i) + "}");  // 10 bytes a line
    }
    EXPECT_LE(fs::file_size(Path()), limit);
    EXPECT_LE(fs::file_size(Path() + ".1"), limit);
    const auto current = Lines(Path());
    const auto older = Lines(Path() + ".1");
    ASSERT_FALSE(current.empty());
    // The last number is 100 + 249 = 349.
    EXPECT_EQ(current.back(), "{\"n\":349}");
    // The older file ends where the current one begins.
    EXPECT_EQ(std::stoi(older.back().substr(5)) + 1, std::stoi(current.front().substr(5)));
}

TEST_F(EventLogFile, AKillWhileWritingLeavesEveryCompleteLineReadable) {
    const std::string path = (fs::path(dir) / "analytics.jsonl").string();
    sdk::AnalyticsBackend::Close();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child opens its own log after the fork, and its loop has no end, so it never returns
        // into the test runner. The 1 GiB limit keeps rotation out of the way.
        sdk::EventLog log(path, 1u << 30);
        for (long i = 0;; ++i)
            log.Append("{\"name\":\"e\",\"parameters\":{\"i\":" + std::to_string(i) + "}}");
    }
    // Let it write for a while, then kill it without warning.
    for (int tries = 0; tries < 500; ++tries) {
        // The error_code overloads report a file that isn't there yet without throwing. The loop
        // waits for 200,000 bytes, for about a second of sleep at most (500 times 2 ms).
        std::error_code ec;
        if (fs::exists(path, ec) && fs::file_size(path, ec) > 200000) break;
        usleep(2000);
    }
    kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child makes sure it is gone before the same file is opened again.
    waitpid(child, &status, 0);
    // A torn last line is closed off before the next run writes.
    {
        sdk::EventLog log(path, 1u << 30);
        log.Append("{\"name\":\"after\",\"parameters\":{}}");
    }

    const auto lines = Lines(path);
    // Guards against an empty pass: with hardly any lines written, the limit on unreadable ones
    // would prove nothing.
    ASSERT_GT(lines.size(), 100u);
    int unreadable = 0;
    // With exceptions turned off, parse returns a discarded value for a bad line, and each one
    // adds 1.
    for (const auto& l : lines) unreadable += nlohmann::json::parse(l, nullptr, false).is_discarded();
    EXPECT_LE(unreadable, 1);
    const auto events = sdk::AnalyticsBackend::ReadEvents(dir);
    ASSERT_FALSE(events.empty());
    // If the torn line had not been ended first, this event would have been joined to it and lost.
    EXPECT_EQ(events.back()["name"], "after");
}

}  // namespace
}  // namespace analytics_test
