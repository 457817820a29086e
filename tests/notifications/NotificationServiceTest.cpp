// The notification stand-in: channels, ids, the schedule on disk, permission and delivery.
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>

#include "engine/MainThread.h"
#include "tests/notifications/NotificationTestSupport.h"

namespace notifications_test {
namespace {

namespace fs = std::filesystem;
using Service = sdk::NotificationService;

// Exercises the notification service against a real SQLite file in the test's own directory.
// Notifications made by Note are scheduled on a registered channel, looked at through Pending or
// through a second database connection, and handed out by DeliverDue or by the background worker
// once the fixed clock reaches their time. The service is static, so tests that replace, damage or
// share its file close it first and open it again afterwards. Batches, permission answers, a
// killed process and an unreadable file are each checked for what remains on the schedule.
Service::Notification Note(int id, TimePoint at, const std::string& text = "text",
                           const std::string& channel = "c") {
    Service::Notification n;
    n.id = id;
    n.channel = channel;
    n.title = "Title";
    n.text = text;
    n.fireTime = at;
    n.data = "data-" + std::to_string(id);
    return n;
}

TEST_F(NotificationWorld, IdsReplaceCancelAndCancelAllOnRegisteredChannels) {
    tw::LogCapture log;
    EXPECT_FALSE(Service::Schedule(Note(1, firstLaunch + Days(1))));  // no such channel yet
    EXPECT_TRUE(log.ContainsError("no channel \"c\""));
    ASSERT_TRUE(Service::RegisterChannel({"c", "Name", "Description", Service::Importance::Default}));

    ASSERT_TRUE(Service::Schedule(Note(7, firstLaunch + Days(3), "first")));
    ASSERT_TRUE(Service::Schedule(Note(8, firstLaunch + Days(1))));
    ASSERT_TRUE(Service::Schedule(Note(7, firstLaunch + Days(2), "second")));  // replaces
    auto pending = Service::Pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].id, 8);  // soonest first
    EXPECT_EQ(pending[1].text, "second");
    EXPECT_EQ(pending[1].fireTime, firstLaunch + Days(2));
    // Ids 7 and 8 are pending, so asking from 5 gives 9, one past the highest, although 5 itself
    // is unused. From 100 nothing is in the way and 100 comes back.
    EXPECT_EQ(Service::NextFreeId(5), 9);
    EXPECT_EQ(Service::NextFreeId(100), 100);

    Service::Cancel(8);
    EXPECT_EQ(PendingIds(), std::vector<int>{7});
    Service::CancelAll();
    EXPECT_TRUE(PendingIds().empty());
    // Cancelling all notifications leaves the channels registered.
    ASSERT_EQ(Service::Channels().size(), 1u);
    EXPECT_EQ(Service::Channels()[0].importance, Service::Importance::Default);
}

TEST_F(NotificationWorld, TheScheduleOutlivesTheGame) {
    Service::RegisterChannel({"c", "Name", "", Service::Importance::Low});
    // The quotes and the SQL in the text must come back unchanged after reopening, so the text has
    // to be stored as a value and never become part of a statement.
    Service::Schedule(Note(3, firstLaunch + Days(3), "it's \"quoted\"; DROP TABLE pending;"));
    Service::Close();
    ASSERT_TRUE(Service::Open(dir));
    auto pending = Service::Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].text, "it's \"quoted\"; DROP TABLE pending;");
    EXPECT_EQ(pending[0].data, "data-3");
}

// Pending ids as another connection to the file sees them: what has been committed.
std::vector<int> StoredIds(const std::string& dir) {
    std::vector<int> ids;
    sqlite3* db = nullptr;
    // Opened read-only on a connection of its own, so it cannot create or change the file and sees
    // nothing of a transaction that is still open elsewhere.
    if (sqlite3_open_v2((dir + "/notifications.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT id FROM pending ORDER BY id", -1, &s, nullptr);
        while (s && sqlite3_step(s) == SQLITE_ROW) ids.push_back(sqlite3_column_int(s, 0));
        // The statement has to be finalized before the connection is closed, or SQLite refuses the
        // close. Both calls accept null, and a handle from a failed open needs closing as well.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return ids;
}

// A batch is stored in one go when it ends, and whatever ends it first (closing, delivering) stores
// it just the same.
TEST_F(NotificationWorld, ABatchIsStoredWholeWhateverEndsIt) {
    ASSERT_TRUE(Service::RegisterChannel({"c", "Name", "", Service::Importance::Default}));
    Service::BeginBatch();
    Service::BeginBatch();  // a second one joins the first
    for (int id = 1; id <= 3; ++id) ASSERT_TRUE(Service::Schedule(Note(id, firstLaunch + Days(id))));
    EXPECT_EQ(PendingIds(), (std::vector<int>{1, 2, 3}));  // seen at once by the game
    EXPECT_TRUE(StoredIds(dir).empty());                   // committed only at the end
    // One EndBatch is enough after two BeginBatch calls, so batches are not counted as nested.
    EXPECT_TRUE(Service::EndBatch());
    EXPECT_EQ(StoredIds(dir), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(Service::EndBatch());  // nothing open: nothing to do

    // Closed while a batch is open.
    Service::BeginBatch();
    Service::Cancel(2);
    Service::Schedule(Note(4, firstLaunch + Days(4)));
    Service::Close();
    ASSERT_TRUE(Service::Open(dir));
    // Both changes made inside the batch have survived the close: 2 is gone and 4 is there.
    EXPECT_EQ(PendingIds(), (std::vector<int>{1, 3, 4}));

    // Delivering in the middle of one: it is taken off the schedule for good before it is shown.
    Service::BeginBatch();
    Service::Schedule(Note(5, firstLaunch));
    tw::LogCapture log;
    EXPECT_EQ(Service::DeliverDue(firstLaunch), 1);
    EXPECT_FALSE(log.ContainsError("Notifications"));
    // Id 5 is missing from the file although its batch was never ended by hand, and the earlier
    // three are untouched.
    EXPECT_EQ(StoredIds(dir), (std::vector<int>{1, 3, 4}));
    EXPECT_TRUE(Service::EndBatch());
}

TEST_F(NotificationWorld, PermissionIsAskedOnceAndAnsweredOnTheMainThread) {
    for (const bool grant : {true, false}) {
        // The service is closed before its directory is wiped, since its database file lies
        // inside; each answer is then tried on an empty schedule.
        Service::Close();
        fs::remove_all(dir);
        fs::create_directories(dir);
        Service::Configure({grant, std::chrono::milliseconds(5)});
        ASSERT_TRUE(Service::Open(dir));
        Service::RegisterChannel({"c", "Name", "", Service::Importance::Default});
        Service::Schedule(Note(1, firstLaunch));

        std::optional<Service::Permission> answer;
        const auto mainThread = std::this_thread::get_id();
        bool onMainThread = false;
        Service::RequestPermission([&](Service::Permission p) {
            answer = p;
            onMainThread = std::this_thread::get_id() == mainThread;
        });
        // The answer is delivered by Drain, so this thread has to keep draining while it waits.
        // The loop gives up after 2000 rounds of a millisecond, about two seconds at the least.
        for (int i = 0; i < 2000 && !answer; ++i) {
            tw::MainThread::Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(answer) << grant;
        EXPECT_TRUE(onMainThread);
        const auto expected = grant ? Service::Permission::Granted : Service::Permission::Denied;
        EXPECT_EQ(*answer, expected);
        EXPECT_EQ(Service::permission(), expected);

        tw::LogCapture log;
        // When permission is denied, the due notification counts as not shown, yet it is still
        // taken off the schedule.
        EXPECT_EQ(Service::DeliverDue(firstLaunch), grant ? 1 : 0) << grant;
        EXPECT_EQ(log.Contains("permission denied"), !grant);
        EXPECT_TRUE(PendingIds().empty());  // shown or dropped, never twice
    }
}

TEST_F(NotificationWorld, DueOnesGoToTheDesktopProgramAsPlainArguments) {
    // A stand-in for the desktop's notification program that records its arguments.
    const std::string program = dir + "/fake-notifier";
    const std::string record = dir + "/arguments";
    // The script writes one argument per line, so the recorded file shows exactly how the
    // arguments were divided.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record +
                                  "'\n";
    fs::permissions(program, fs::perms::owner_all);
    // The path leads nowhere, so nothing in this test can reach the real session bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    Service::SetDesktopNotifier(program);
    Service::RegisterChannel({"c", "Name", "", Service::Importance::Default});
    // A shell would run the touch command and create the file. Handed over as a plain argument,
    // the text arrives as it is and the file must not exist.
    Service::Schedule(Note(1, firstLaunch - Days(1), "$(touch " + dir + "/pwned); Race!"));
    Service::Schedule(Note(2, firstLaunch + Days(1)));

    EXPECT_EQ(Service::DeliverDue(firstLaunch), 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::ifstream in(record);
    std::vector<std::string> args;
    for (std::string a; std::getline(in, a);) args.push_back(a);
    // The -- ends the options, so a title or text that starts with a dash is not taken for one.
    EXPECT_EQ(args, (std::vector<std::string>{"--app-name=Tarnwheel", "--", "Title",
                                              "$(touch " + dir + "/pwned); Race!"}));
    EXPECT_FALSE(fs::exists(dir + "/pwned"));
    EXPECT_EQ(PendingIds(), std::vector<int>{2});

    // Tapping it opens the game with its data.
    EXPECT_FALSE(Service::LastIntentData());
    // Notification 1 has already left the schedule, but its data can still be found by id.
    Service::OpenedFrom(1);
    EXPECT_EQ(Service::LastIntentData(), "data-1");
}

TEST_F(NotificationWorld, WithoutADesktopServiceShownOnesAreLogged) {
    Service::RegisterChannel({"c", "Name", "", Service::Importance::Default});
    Service::Schedule(Note(4, firstLaunch, "Back on the grid"));
    tw::LogCapture log;
    EXPECT_EQ(Service::DeliverDue(firstLaunch), 1);
    EXPECT_TRUE(log.Contains("Notification 4: Title - Back on the grid"));
}

TEST_F(NotificationWorld, WhileTheGameRunsDueOnesAreShownFromAWorker) {
    Service::RegisterChannel({"c", "Name", "", Service::Importance::Default});
    Service::Schedule(Note(1, firstLaunch + std::chrono::minutes(2)));
    tw::LogCapture log;
    Service::StartDelivering(std::chrono::milliseconds(2));
    // Long enough for a worker with a 2 ms interval to look several times while the fixed clock
    // still stands at the first launch.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(PendingIds(), std::vector<int>{1});  // not due yet
    sdk::NotificationClock::SetFixed(firstLaunch + std::chrono::minutes(2));
    // Polls up to 2000 times, a millisecond apart, because the worker notices the new time on its
    // own thread.
    for (int i = 0; i < 2000 && !PendingIds().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(PendingIds().empty());
    // A notification leaves the schedule before it is shown, so an empty schedule does not yet
    // mean the line is logged; the worker has to be finished before the lines are counted.
    Service::Close();  // stops the worker
    EXPECT_EQ(log.Count("Notification 1: Title - text"), 1);
}

TEST_F(NotificationWorld, ADamagedScheduleIsKeptAsideAndAFreshOneStarted) {
    Service::Close();
    const std::string path = dir + "/notifications.db";
    std::ofstream(path) << "this is not a database, but it is someone's file";
    tw::LogCapture log;
    ASSERT_TRUE(Service::Open(dir));
    EXPECT_TRUE(log.ContainsError("cannot be read"));
    EXPECT_TRUE(PendingIds().empty());
    int kept = 0;
    // rfind with position 0 tests for a prefix, and the comparison adds one for each file that has
    // it.
    for (const auto& entry : fs::directory_iterator(dir))
        kept += entry.path().filename().string().rfind("notifications.db.corrupt-", 0) == 0;
    EXPECT_EQ(kept, 1);
}

TEST_F(NotificationWorld, AKillWhileSchedulingLeavesTheScheduleReadable) {
    Service::RegisterChannel({"c", "Name", "", Service::Importance::Default});
    // An SQLite connection must not be carried across a fork, so the service is closed here and
    // the child opens its own.
    Service::Close();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Service::Open(dir);
        // The loop has no end on purpose: the child can only leave by being killed, so it never
        // returns into the test framework or removes the directory.
        for (int round = 0;; ++round) {
            Service::CancelAll();
            for (int id = 1; id <= 10; ++id)
                Service::Schedule(Note(id, firstLaunch + Days(id), std::to_string(round)));
        }
    }
    usleep(300 * 1000);
    kill(child, SIGKILL);
    int status = 0;
    // Waiting makes sure the child is gone, and its file locks with it, before the file is opened
    // here.
    waitpid(child, &status, 0);

    tw::LogCapture log;
    ASSERT_TRUE(Service::Open(dir));
    EXPECT_FALSE(log.ContainsError("cannot be read"));
    const auto pending = Service::Pending();
    // The kill can land between any two calls, so anything from no rows to all ten is a valid
    // schedule.
    EXPECT_LE(pending.size(), 10u);
    for (size_t i = 0; i < pending.size(); ++i) {
        // Each id was scheduled that many days after the first launch, so a row that mixed two
        // notifications would show here.
        EXPECT_EQ(pending[i].fireTime, firstLaunch + Days(pending[i].id));
        EXPECT_EQ(pending[i].channel, "c");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir + "/notifications.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    // SQLite answers this check with the single row "ok" when it finds nothing wrong in the file.
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
}

}  // namespace
}  // namespace notifications_test
