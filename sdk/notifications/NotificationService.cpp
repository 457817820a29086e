/*
 * Keeps a schedule of notifications in an SQLite file and shows those that fall due, through a
 * desktop program or else in the log. Calls share one ServiceState, whose recursive mutex guards
 * the single connection. Schedule writes rows to pending; DeliverDue, called directly or by the
 * delivery worker, moves due rows to shown, where OpenedFrom later looks up their data. A second
 * worker answers permission requests after a delay. Both workers take the state's mutex, so
 * whoever joins them must not hold it: Close stops them before it locks.
 */
#include "sdk/notifications/NotificationService.h"

#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/ResetRegistry.h"
#include "sdk/notifications/NotificationClock.h"

// POSIX leaves this declaration to the program. ShowOnDesktop passes it on so that the child sees
// the session bus address too.
extern char** environ;

namespace sdk {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

struct DbCloser {
    // The v2 close lets the connection linger until its last statement is finalized, so a Db and
    // its statements may be released in either order.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Three mutexes guard three groups of fields: the connection with its settings, the permission
// worker, and the delivery worker. The code here does not hold two of them at once, which rules
// out a lock-order deadlock between callers and workers.
struct ServiceState {
    std::recursive_mutex mutex;  // one connection, one caller at a time
    Db db;
    std::string path;
    NotificationService::Settings settings;
    std::string notifier = "notify-send";
    // Unset until OpenedFrom finds a row; a notification whose data is empty still sets it, to an
    // empty string.
    std::optional<std::string> openedWith;
    bool batchOpen = false;  // a transaction spans the changes since BeginBatch

    std::mutex permissionMutex;
    std::condition_variable permissionWake;
    std::thread permissionWorker;
    bool cancelPermission = false;
    // Raised by each StopPermissionWorker. A worker remembers the value it started with and gives
    // up if it has moved on.
    unsigned generation = 0;

    std::mutex deliveryMutex;
    std::condition_variable deliveryWake;
    std::thread deliveryWorker;
    bool stopDelivery = false;
};

ServiceState& S() {
    static ServiceState state;
    return state;
}

// Runs on each open, so every statement must tolerate tables that exist already. The ids are
// primary keys, which is what makes INSERT OR REPLACE overwrite a row with the same id.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS channels(id TEXT PRIMARY KEY, name TEXT NOT NULL, description TEXT NOT NULL,"
    " importance INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS pending(id INTEGER PRIMARY KEY, channel TEXT NOT NULL, title TEXT NOT NULL,"
    " body TEXT NOT NULL, fire_at INTEGER NOT NULL, small_icon TEXT NOT NULL, large_icon TEXT NOT NULL,"
    " data TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS shown(id INTEGER PRIMARY KEY, title TEXT NOT NULL, body TEXT NOT NULL,"
    " data TEXT NOT NULL, shown_at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);";

// Drops the fraction of a second: a fire time of 12.9 s is stored as 12, so the notification
// counts as due from 12.0 on.
long long ToSeconds(NotificationService::TimePoint t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}
NotificationService::TimePoint FromSeconds(long long s) {
    return NotificationService::TimePoint(std::chrono::seconds(s));
}

// Returns null after logging when the SQL does not compile, so callers test the statement before
// they bind or step it.
Statement Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        tw::Log::Error(std::string("Notifications: ") + sqlite3_errmsg(db));
        return nullptr;
    }
    return Statement(raw);
}

void BindText(sqlite3_stmt* s, int index, const std::string& text) {
    // Parameter indexes start at 1. SQLITE_TRANSIENT makes SQLite take its own copy, so the string
    // may go away before the statement is stepped.
    sqlite3_bind_text(s, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* s, int column) {
    const unsigned char* text = sqlite3_column_text(s, column);
    // SQLite's pointer is valid only until the next step or finalize, so the text is copied out
    // here; SQL NULL becomes an empty string.
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Runs a statement with text arguments to the end; false (logged) on failure.
bool Run(const char* sql, const std::vector<std::string>& args = {}) {
    sqlite3* db = S().db.get();
    if (!db) return false;
    Statement s = Prepare(db, sql);
    if (!s) return false;
    // Numbers are passed as text as well. The INTEGER columns convert them, so "42" is stored and
    // compared as 42 and fire_at still sorts by number.
    for (size_t i = 0; i < args.size(); ++i) BindText(s.get(), static_cast<int>(i + 1), args[i]);
    int rc;
    // Rows are stepped over and dropped; a query whose result matters needs its own statement.
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        tw::Log::Error(std::string("Notifications: ") + sqlite3_errmsg(db));
        return false;
    }
    return true;
}

bool Exec(sqlite3* db, const char* sql) {
    // Does not log, unlike Run: the caller reads sqlite3_errmsg while the error is still the
    // latest one.
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A file that opens as a healthy schedule, or nothing.
Db OpenFile(const std::string& path, std::string* why) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owned before the result is checked, because a failed open usually still yields a handle that
    // has to be closed.
    Db db(raw);
    if (rc != SQLITE_OK) {
        *why = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        return nullptr;
    }
    // Waits up to 2000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(raw, 2000);
    std::string check;
    {
        // A sound file answers with the single row "ok"; otherwise the first row describes the
        // damage and becomes the reason. The inner scope finalizes this statement before the
        // journal mode changes, since SQLite refuses to switch to WAL while a read is still
        // running.
        Statement s = Prepare(raw, "PRAGMA quick_check");
        if (!s || sqlite3_step(s.get()) != SQLITE_ROW || (check = ColumnText(s.get(), 0)) != "ok") {
            *why = check.empty() ? sqlite3_errmsg(raw) : check;
            return nullptr;
        }
    }
    // FULL syncs the log at each commit, so a removal that DeliverDue has committed also survives
    // a power cut.
    if (!Exec(raw, "PRAGMA journal_mode=WAL") || !Exec(raw, "PRAGMA synchronous=FULL") ||
        !Exec(raw, kSchema)) {
        *why = sqlite3_errmsg(raw);
        return nullptr;
    }
    return db;
}

// A closed schedule, a missing key and a failed query all give an empty string, which permission()
// reads as not yet determined.
std::string Setting(const std::string& key) {
    sqlite3* db = S().db.get();
    if (!db) return "";
    Statement s = Prepare(db, "SELECT value FROM settings WHERE key = ?1");
    if (!s) return "";
    BindText(s.get(), 1, key);
    return sqlite3_step(s.get()) == SQLITE_ROW ? ColumnText(s.get(), 0) : "";
}

bool ChannelExists(const std::string& id) {
    sqlite3* db = S().db.get();
    Statement s = db ? Prepare(db, "SELECT 1 FROM channels WHERE id = ?1") : nullptr;
    if (!s) return false;
    BindText(s.get(), 1, id);
    return sqlite3_step(s.get()) == SQLITE_ROW;
}

// Hands the notification to the desktop's notification program as separate arguments (never
// through a shell). False when there is no desktop session or the program is missing or fails.
bool ShowOnDesktop(const std::string& program, const NotificationService::Notification& n) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Without a session bus there is nobody to receive the notification, so no process is started
    // and the caller falls back to the log.
    if (program.empty() || !bus || !*bus) return false;
    std::string appName = "--app-name=Tarnwheel";
    // Ends the options, so a title such as "-50% today" is taken as text and not as a switch.
    std::string separator = "--";
    // The argument array needs writable characters, hence these local copies; they outlive the
    // spawn call.
    std::string title = n.title;
    std::string text = n.text;
    std::string name = program;
    char* argv[] = {name.data(), appName.data(), separator.data(), title.data(), text.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    // Blocks until the program exits, which also reaps the child. DeliverDue calls this without
    // the mutex so that other callers are not held up meanwhile.
    if (waitpid(child, &status, 0) < 0) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Ends the open batch, if any, with one commit. The caller holds the mutex.
bool CommitBatch(ServiceState& s) {
    if (!s.batchOpen) return true;
    // Cleared before the commit is tried: whether it succeeds or is rolled back, the batch is over
    // and BeginBatch may start another.
    s.batchOpen = false;
    sqlite3* db = s.db.get();
    if (!db) return false;
    if (Exec(db, "COMMIT")) return true;
    tw::Log::Error(std::string("Notifications: the schedule's changes were not saved: ") +
                   sqlite3_errmsg(db));
    // Gives up the batch's changes but leaves the connection outside a transaction, so that later
    // statements are not caught in the failed one.
    Exec(db, "ROLLBACK");
    return false;
}

// Takes the thread out of the state under the lock but joins it unlocked, because the worker needs
// permissionMutex to wake and see the flag. The flag is lowered only after the join; left raised,
// it would end the next worker at once.
void StopPermissionWorker(ServiceState& s) {
    std::thread worker;
    {
        std::lock_guard lock(s.permissionMutex);
        ++s.generation;
        s.cancelPermission = true;
        worker = std::move(s.permissionWorker);
    }
    s.permissionWake.notify_all();
    if (worker.joinable()) worker.join();
    std::lock_guard lock(s.permissionMutex);
    s.cancelPermission = false;
}

// Same order as StopPermissionWorker: flag and handle under the lock, join without it, then lower
// the flag for the next worker. A delivery already under way is finished first.
void StopDeliveryWorker(ServiceState& s) {
    std::thread worker;
    {
        std::lock_guard lock(s.deliveryMutex);
        s.stopDelivery = true;
        worker = std::move(s.deliveryWorker);
    }
    s.deliveryWake.notify_all();
    if (worker.joinable()) worker.join();
    std::lock_guard lock(s.deliveryMutex);
    s.stopDelivery = false;
}

}  // namespace

void NotificationService::StartDelivering(std::chrono::milliseconds period) {
    ServiceState& s = S();
    // Assigning to a std::thread that is still joinable ends the process, so the previous worker
    // is joined first.
    StopDeliveryWorker(s);
    std::lock_guard lock(s.deliveryMutex);
    s.deliveryWorker = std::thread([&s, period] {
        std::unique_lock wait(s.deliveryMutex);
        // False means the period ran out and it is time to deliver; true means stop. The first
        // check therefore comes one period after the start, not at once.
        while (!s.deliveryWake.wait_for(wait, period, [&] { return s.stopDelivery; })) {
            // Released during delivery so that StopDeliveryWorker can raise its flag while a
            // notification is being shown.
            wait.unlock();
            DeliverDue(NotificationClock::Now());
            wait.lock();
        }
    });
}

void NotificationService::Configure(const Settings& settings) {
    std::lock_guard lock(S().mutex);
    S().settings = settings;
}

bool NotificationService::Open(const std::string& dataDir) {
    // Ends workers and batch of an earlier schedule, and must come before the lock: the workers
    // being joined may be waiting for that mutex.
    Close();
    ServiceState& s = S();
    std::lock_guard lock(s.mutex);
    const std::string path = (fs::path(dataDir) / kFileName).string();
    std::string why;
    Db db = OpenFile(path, &why);
    std::error_code ec;
    // Only an existing file is moved aside. If it is absent, for example because the directory
    // does not exist, there is nothing to keep and the error below is reported.
    if (!db && fs::exists(path, ec)) {
        const std::string aside = path + ".corrupt-" + std::to_string(std::time(nullptr));
        fs::rename(path, aside, ec);
        // Left beside the new database, the old log files would be taken for its own.
        for (const char* suffix : {"-wal", "-shm"}) fs::remove(path + suffix, ec);
        tw::Log::Error("Notifications: the schedule " + path + " cannot be read (" + why + "); kept as " +
                       aside + ", a new one is started");
        db = OpenFile(path, &why);
    }
    if (!db) {
        tw::Log::Error("Notifications: cannot open " + path + " (" + why + "); nothing is scheduled");
        return false;
    }
    s.db = std::move(db);
    s.path = path;
    return true;
}

// Workers go first, while the mutex is free, then the batch is committed, then the connection
// goes; closing with the transaction open would roll its changes back. Calling it with nothing
// open is harmless.
void NotificationService::Close() {
    ServiceState& s = S();
    StopDeliveryWorker(s);
    StopPermissionWorker(s);
    std::lock_guard lock(s.mutex);
    CommitBatch(s);
    s.db.reset();
    s.path.clear();
}

void NotificationService::BeginBatch() {
    ServiceState& s = S();
    std::lock_guard lock(s.mutex);
    // SQLite does not nest transactions, so a second BeginBatch joins the open batch, and the
    // first EndBatch ends it for both.
    if (s.batchOpen || !s.db) return;
    // Left as separate transactions when the file cannot be locked for writing now.
    s.batchOpen = Exec(s.db.get(), "BEGIN IMMEDIATE");
}

bool NotificationService::EndBatch() {
    ServiceState& s = S();
    std::lock_guard lock(s.mutex);
    return CommitBatch(s);
}

bool NotificationService::IsOpen() {
    std::lock_guard lock(S().mutex);
    return S().db != nullptr;
}

bool NotificationService::RegisterChannel(const Channel& channel) {
    std::lock_guard lock(S().mutex);
    return Run("INSERT OR REPLACE INTO channels(id, name, description, importance) VALUES(?1, ?2, ?3, ?4)",
               {channel.id, channel.name, channel.description,
                std::to_string(static_cast<int>(channel.importance))});
}

std::vector<NotificationService::Channel> NotificationService::Channels() {
    std::lock_guard lock(S().mutex);
    std::vector<Channel> out;
    sqlite3* db = S().db.get();
    Statement s =
        db ? Prepare(db, "SELECT id, name, description, importance FROM channels ORDER BY id") : nullptr;
    while (s && sqlite3_step(s.get()) == SQLITE_ROW)
        out.push_back({ColumnText(s.get(), 0), ColumnText(s.get(), 1), ColumnText(s.get(), 2),
                       static_cast<Importance>(sqlite3_column_int(s.get(), 3))});
    return out;
}

// A stored answer is posted straight away; otherwise a worker waits out the latency, stores the
// configured answer and posts it. A new request replaces one that is still waiting, whose callback
// is then not called.
void NotificationService::RequestPermission(std::function<void(Permission)> onAnswer) {
    ServiceState& s = S();
    const Permission known = permission();
    if (known != Permission::NotDetermined) {
        // Asked before: the service answers from what the player chose then.
        if (onAnswer) tw::MainThread::Post([onAnswer, known] { onAnswer(known); });
        return;
    }
    StopPermissionWorker(s);
    Settings settings;
    {
        // The worker gets a copy, so a Configure call during the wait does not change this answer.
        std::lock_guard lock(s.mutex);
        settings = s.settings;
    }
    // Held until the thread is assigned; the worker's first step is to take the same mutex, so it
    // cannot run ahead.
    std::lock_guard lock(s.permissionMutex);
    s.permissionWorker = std::thread([&s, settings, onAnswer, generation = s.generation] {
        {
            std::unique_lock wait(s.permissionMutex);
            s.permissionWake.wait_for(wait, settings.permissionLatency, [&] { return s.cancelPermission; });
            if (s.cancelPermission || generation != s.generation) return;
        }
        const Permission answer = settings.grantPermission ? Permission::Granted : Permission::Denied;
        {
            // Stored before it is posted, and the lock is released in between, so the callback can
            // find the answer already saved.
            std::lock_guard db(s.mutex);
            Run("INSERT OR REPLACE INTO settings(key, value) VALUES('permission', ?1)",
                {answer == Permission::Granted ? "granted" : "denied"});
        }
        if (onAnswer) tw::MainThread::Post([onAnswer, answer] { onAnswer(answer); });
    });
}

NotificationService::Permission NotificationService::permission() {
    std::lock_guard lock(S().mutex);
    const std::string value = Setting("permission");
    if (value == "granted") return Permission::Granted;
    if (value == "denied") return Permission::Denied;
    return Permission::NotDetermined;
}

bool NotificationService::Schedule(const Notification& n) {
    std::lock_guard lock(S().mutex);
    if (!S().db) return false;
    // Checked here because the table itself has no foreign key to channels.
    if (!ChannelExists(n.channel)) {
        tw::Log::Error("Notifications: no channel \"" + n.channel + "\"; \"" + n.title +
                       "\" is not scheduled");
        return false;
    }
    return Run(
        "INSERT OR REPLACE INTO pending(id, channel, title, body, fire_at, small_icon, large_icon, data)"
        " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        {std::to_string(n.id), n.channel, n.title, n.text, std::to_string(ToSeconds(n.fireTime)), n.smallIcon,
         n.largeIcon, n.data});
}

void NotificationService::Cancel(int id) {
    std::lock_guard lock(S().mutex);
    Run("DELETE FROM pending WHERE id = ?1", {std::to_string(id)});
}

void NotificationService::CancelAll() {
    std::lock_guard lock(S().mutex);
    Run("DELETE FROM pending");
}

std::vector<NotificationService::Notification> NotificationService::Pending() {
    std::lock_guard lock(S().mutex);
    std::vector<Notification> out;
    sqlite3* db = S().db.get();
    Statement s =
        db ? Prepare(db,
                     "SELECT id, channel, title, body, fire_at, small_icon, large_icon, data FROM pending"
                     " ORDER BY fire_at, id")
           : nullptr;
    while (s && sqlite3_step(s.get()) == SQLITE_ROW)
        out.push_back({sqlite3_column_int(s.get(), 0), ColumnText(s.get(), 1), ColumnText(s.get(), 2),
                       ColumnText(s.get(), 3), FromSeconds(sqlite3_column_int64(s.get(), 4)),
                       ColumnText(s.get(), 5), ColumnText(s.get(), 6), ColumnText(s.get(), 7)});
    return out;
}

int NotificationService::NextFreeId(int from) {
    std::lock_guard lock(S().mutex);
    sqlite3* db = S().db.get();
    Statement s =
        db ? Prepare(db, "SELECT MAX(id) FROM (SELECT id FROM pending UNION ALL SELECT id FROM shown)")
           : nullptr;
    // Starts one below the floor: from 10 with no ids gives 9 + 1 = 10, while ids 3 and 12 give
    // 13. Shown ids count too, since reusing one would overwrite the data OpenedFrom looks for.
    // The id is not reserved until something is scheduled under it.
    int highest = from - 1;
    // MAX over no rows still returns one row, holding NULL.
    if (s && sqlite3_step(s.get()) == SQLITE_ROW && sqlite3_column_type(s.get(), 0) != SQLITE_NULL)
        highest = std::max(highest, sqlite3_column_int(s.get(), 0));
    return highest + 1;
}

int NotificationService::DeliverDue(TimePoint now) {
    ServiceState& s = S();
    std::vector<Notification> due;
    for (const Notification& n : Pending())
        if (n.fireTime <= now) due.push_back(n);
    // An undetermined permission counts as allowed; only an explicit denial drops notifications.
    const bool allowed = permission() != Permission::Denied;
    std::string notifier;
    {
        std::lock_guard lock(s.mutex);
        notifier = s.notifier;
    }
    int shown = 0;
    for (const Notification& n : due) {
        {
            // Taken off the schedule first, and that stored before it is shown: a notification is
            // never shown twice.
            std::lock_guard lock(s.mutex);
            // An open batch has to end first, because BEGIN fails inside a transaction.
            CommitBatch(s);
            // If the write lock cannot be had, the row stays pending and a later call tries again.
            if (!Run("BEGIN IMMEDIATE")) continue;
            bool ok = Run("DELETE FROM pending WHERE id = ?1", {std::to_string(n.id)});
            if (ok && allowed)
                ok =
                    Run("INSERT OR REPLACE INTO shown(id, title, body, data, shown_at) VALUES(?1, ?2, ?3, "
                        "?4, ?5)",
                        {std::to_string(n.id), n.title, n.text, n.data, std::to_string(ToSeconds(now))});
            Run(ok ? "COMMIT" : "ROLLBACK");
            // After a rollback the row is back in pending, so it must not be shown now.
            if (!ok) continue;
        }
        if (!allowed) {
            tw::Log::Info("Notification " + std::to_string(n.id) + " not shown: permission denied");
            continue;
        }
        if (!ShowOnDesktop(notifier, n))
            tw::Log::Info("Notification " + std::to_string(n.id) + ": " + n.title + " - " + n.text);
        // Counts those written to the log as well as those shown on the desktop; denied ones were
        // skipped above.
        ++shown;
    }
    return shown;
}

void NotificationService::SetDesktopNotifier(const std::string& program) {
    std::lock_guard lock(S().mutex);
    S().notifier = program;
}

void NotificationService::OpenedFrom(int id) {
    ServiceState& s = S();
    std::lock_guard lock(s.mutex);
    sqlite3* db = s.db.get();
    // The shown table is on disk, so this also works in a new process started by the tap.
    Statement st = db ? Prepare(db, "SELECT data FROM shown WHERE id = ?1") : nullptr;
    if (!st) return;
    sqlite3_bind_int(st.get(), 1, id);
    if (sqlite3_step(st.get()) != SQLITE_ROW) {
        tw::Log::Info("Notifications: no shown notification " + std::to_string(id) + " opened the game");
        return;
    }
    s.openedWith = ColumnText(st.get(), 0);
}

std::optional<std::string> NotificationService::LastIntentData() {
    // Reading does not clear the value; it lasts until another OpenedFrom succeeds or Reset runs.
    std::lock_guard lock(S().mutex);
    return S().openedWith;
}

void NotificationService::Reset() {
    // Joins the workers before the settings and notifier they read are put back, and must run
    // before the lock is taken.
    Close();
    std::lock_guard lock(S().mutex);
    S().settings = {};
    S().notifier = "notify-send";
    S().openedWith.reset();
}

}  // namespace sdk

TW_REGISTER_RESET(sdk::NotificationService::Reset);
