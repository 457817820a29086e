#include "engine/PlayerPrefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>

#include "engine/DataDir.h"
#include "engine/Log.h"
#include "engine/ResetRegistry.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The statements come after the connection so they are finalised before it closes.
struct Store {
    DbHandle db;
    StatementHandle get, put, remove, clear, list;
    std::string path;  // empty for the in-memory store
};

struct Failure {
    std::string message;
    // True when the file itself is at fault (not a database, damaged, another layout), as opposed
    // to its surroundings (locked by another process, read-only, disk full, I/O error): only a
    // damaged file is moved aside, so a healthy store is never thrown away over a passing condition.
    bool damaged = false;
};

// Every call goes through one connection at a time; SQLite's own locking is not relied on.
std::mutex g_mutex;
// The store the calls read and write: the file while it takes writes, else a copy in memory.
std::unique_ptr<Store> g_store;
// While the copy in memory is in use: the file's own connection if one is still open.
std::unique_ptr<Store> g_file;
// Where the values belong; empty for a store that only ever lives in memory.
std::string g_dir;
std::string g_path;
// Keys changed in memory that the file has not taken yet; g_clearAll: every key was deleted first.
std::set<std::string> g_dirty;
bool g_clearAll = false;
std::string g_whyUnsaved;
std::chrono::steady_clock::time_point g_nextRetry;
// Tests only: runs inside a batch after each write (PlayerPrefs::SetBatchWriteHook).
std::function<void(const std::string&)> g_batchHook;
// Keys whose unreadable value has been reported once already.
std::set<std::string> g_reported;

constexpr int kDefaultBusyTimeoutMs = 2000;
int g_busyTimeoutMs = kDefaultBusyTimeoutMs;
// A failing file is tried again at most this often between explicit saves, so a locked store does
// not make every write wait out the busy timeout.
constexpr auto kRetryInterval = std::chrono::seconds(2);

const char* const kFileName = "prefs.db";

bool IsDamageCode(int rc) {
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
        case SQLITE_ERROR:  // a table of the same name with other columns
            return true;
        default:
            return false;
    }
}

bool Fail(Failure* failure, int rc, const std::string& message) {
    failure->message = message;
    failure->damaged = IsDamageCode(rc);
    return false;
}

bool Fail(Failure* failure, int rc, sqlite3* db, const std::string& doing) {
    return Fail(failure, rc, doing + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

// Runs a statement to the end; firstValue receives the first column of the first row.
bool Exec(sqlite3* db, const char* sql, std::string* firstValue, Failure* failure) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    StatementHandle statement(raw);
    if (rc != SQLITE_OK) return Fail(failure, rc, db, sql);
    bool first = true;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (first && firstValue) {
            const unsigned char* text = sqlite3_column_text(raw, 0);
            *firstValue = text ? reinterpret_cast<const char*>(text) : "";
        }
        first = false;
    }
    if (rc != SQLITE_DONE) return Fail(failure, rc, db, sql);
    return true;
}

bool Prepare(sqlite3* db, const char* sql, StatementHandle* out, Failure* failure) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out->reset(raw);
    if (rc != SQLITE_OK) return Fail(failure, rc, db, sql);
    return true;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// path empty: the in-memory store.
std::unique_ptr<Store> OpenStore(const std::string& path, Failure* failure) {
    const bool onDisk = !path.empty();
    std::error_code ec;
    if (onDisk && Exists(path) && !fs::is_regular_file(path, ec)) {
        Fail(failure, SQLITE_NOTADB, "not a regular file");
        return nullptr;
    }
    auto store = std::make_unique<Store>();
    store->path = path;
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(onDisk ? path.c_str() : ":memory:", &raw, flags, nullptr);
    store->db.reset(raw);
    if (rc != SQLITE_OK) {
        Fail(failure, rc, raw, "cannot open");
        return nullptr;
    }
    sqlite3_extended_result_codes(raw, 1);
    // Until the store has passed its checks, closing must not fold the journal into a file that
    // is about to be set aside: both are kept as they were found.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (onDisk) {
        if (sqlite3_db_readonly(raw, "main") == 1) {
            Fail(failure, SQLITE_READONLY, "the file is read-only");
            return nullptr;
        }
        // Another instance may hold the file for a moment; wait rather than give up on it.
        sqlite3_busy_timeout(raw, g_busyTimeoutMs);
        std::string mode;
        if (!Exec(raw, "PRAGMA journal_mode=WAL", &mode, failure)) return nullptr;
        if (mode != "wal") {
            Fail(failure, SQLITE_READONLY,
                 "the write-ahead journal is not available (journal mode " + mode + ")");
            return nullptr;
        }
        // In WAL mode a commit is in the journal file before it returns, so a killed process
        // loses nothing; only power loss can drop the newest commits, which Save() covers by
        // forcing a checkpoint. FULL would add a disk flush to every single write.
        if (!Exec(raw, "PRAGMA synchronous=NORMAL", nullptr, failure)) return nullptr;
        std::string check;
        if (!Exec(raw, "PRAGMA quick_check", &check, failure)) return nullptr;
        if (check != "ok") {
            Fail(failure, SQLITE_CORRUPT, "integrity check failed: " + check);
            return nullptr;
        }
    }
    // The value column has no declared type, so integers and texts keep their own type.
    if (!Exec(raw, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
              nullptr, failure) ||
        !Prepare(raw, "SELECT value FROM prefs WHERE key = ?1", &store->get, failure) ||
        !Prepare(raw, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", &store->put, failure) ||
        !Prepare(raw, "DELETE FROM prefs WHERE key = ?1", &store->remove, failure) ||
        !Prepare(raw, "DELETE FROM prefs", &store->clear, failure) ||
        !Prepare(raw, "SELECT key, value FROM prefs ORDER BY key", &store->list, failure)) {
        return nullptr;
    }
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return store;
}

std::unique_ptr<Store> OpenMemoryStore() {
    Failure failure;
    return OpenStore("", &failure);
}

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool AnyExists(const std::string& base) {
    return Exists(base) || Exists(base + "-wal") || Exists(base + "-shm");
}

// Renames the store and its journal files to a name no earlier set-aside store uses. A journal
// left behind would be replayed into the fresh store, so one that cannot be moved is deleted.
bool MoveAside(const std::string& path, std::string* movedTo, std::string* error) {
    const std::string stem = path + ".corrupt-" + Timestamp();
    std::string target = stem;
    for (int n = 1; AnyExists(target); ++n) target = stem + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        *error = "cannot rename it to " + target + ": " + ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string side = path + suffix;
        if (!Exists(side)) continue;
        fs::rename(side, target + suffix, ec);
        if (ec && !fs::remove(side, ec)) {
            *error = "cannot move or delete " + side + ": " + ec.message();
            return false;
        }
    }
    *movedTo = target;
    return true;
}

// Leaves a shared statement reset and unbound on every way out, so it never holds a read
// transaction open or refers to a caller's text.
struct StatementUse {
    explicit StatementUse(sqlite3_stmt* s) : statement(s) {}
    ~StatementUse() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    sqlite3_stmt* statement;
};

bool BindText(sqlite3_stmt* s, int index, const std::string& text) {
    return sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) ==
           SQLITE_OK;
}

// Positions the lookup statement on the key's row; false when the key is absent or unreadable.
bool Lookup(Store& store, const std::string& key) {
    sqlite3_stmt* s = store.get.get();
    if (!BindText(s, 1, key)) return false;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        Log::Error("preferences: cannot read '" + key + "': " + sqlite3_errmsg(store.db.get()));
    }
    return false;
}

std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string ColumnText(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

const char* TypeName(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "an integer";
        case SQLITE_TEXT:
            return "a text";
        case SQLITE_FLOAT:
            return "a real number";
        case SQLITE_BLOB:
            return "a blob";
        default:
            return "null";
    }
}

// One line per key and session, however often the game reads it.
void ReportOnce(const std::string& key, const std::string& line) {
    if (g_reported.insert(key).second) Log::Error(line);
}

bool Attached() {
    return g_store && !g_path.empty() && g_store->path == g_path;
}

Store* Current() {
    if (!g_store) g_store = OpenMemoryStore();
    return g_store.get();
}

// One write: returns SQLITE_DONE or the failing code; *message says why it failed.
using WriteOp = int (*)(Store&, const std::string& key, const void* value, std::string* message);

int StepWrite(Store& store, sqlite3_stmt* s, bool bound, std::string* message) {
    const int rc = bound ? sqlite3_step(s) : SQLITE_TOOBIG;
    if (rc != SQLITE_DONE && message) *message = bound ? sqlite3_errmsg(store.db.get()) : sqlite3_errstr(rc);
    return rc;
}

int PutInt(Store& store, const std::string& key, const void* value, std::string* message) {
    sqlite3_stmt* s = store.put.get();
    StatementUse use(s);
    const bool bound =
        BindText(s, 1, key) && sqlite3_bind_int(s, 2, *static_cast<const int*>(value)) == SQLITE_OK;
    return StepWrite(store, s, bound, message);
}

int PutString(Store& store, const std::string& key, const void* value, std::string* message) {
    sqlite3_stmt* s = store.put.get();
    StatementUse use(s);
    const bool bound = BindText(s, 1, key) && BindText(s, 2, *static_cast<const std::string*>(value));
    return StepWrite(store, s, bound, message);
}

int Remove(Store& store, const std::string& key, const void*, std::string* message) {
    sqlite3_stmt* s = store.remove.get();
    StatementUse use(s);
    return StepWrite(store, s, BindText(s, 1, key), message);
}

int RemoveAll(Store& store, const std::string&, const void*, std::string* message) {
    sqlite3_stmt* s = store.clear.get();
    StatementUse use(s);
    return StepWrite(store, s, true, message);
}

// Copies every row of from into the (empty) store to; returns how many.
int CopyRows(Store& from, Store& to) {
    sqlite3_stmt* list = from.list.get();
    StatementUse use(list);
    int copied = 0;
    while (sqlite3_step(list) == SQLITE_ROW) {
        sqlite3_stmt* put = to.put.get();
        StatementUse usePut(put);
        sqlite3_bind_value(put, 1, sqlite3_column_value(list, 0));
        sqlite3_bind_value(put, 2, sqlite3_column_value(list, 1));
        if (sqlite3_step(put) == SQLITE_DONE) ++copied;
    }
    return copied;
}

std::string UriPath(const std::string& path) {
    std::string out = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

// Reads what the file holds without writing anything beside it. A read-only directory or a full
// disk can stop even a read-only connection from setting up its journal index; the file is then
// read as it stands, without the journal. Returns the rows copied, or -1 with *why set.
int ReadSnapshot(const std::string& path, Store& into, std::string* why) {
    for (const char* options : {"?mode=ro", "?immutable=1"}) {
        sqlite3* raw = nullptr;
        const std::string uri = UriPath(path) + options;
        const int rc = sqlite3_open_v2(uri.c_str(), &raw,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        Store file;
        file.db.reset(raw);
        if (rc != SQLITE_OK) {
            *why = sqlite3_errstr(rc);
            continue;
        }
        sqlite3_busy_timeout(raw, g_busyTimeoutMs);
        Failure failure;
        if (!Prepare(raw, "SELECT key, value FROM prefs ORDER BY key", &file.list, &failure)) {
            *why = failure.message;
            continue;
        }
        return CopyRows(file, into);
    }
    return -1;
}

// The file stopped taking writes: from here on the calls use a copy in memory of what it holds.
void Detach(const std::string& key, const std::string& reason) {
    auto memory = OpenMemoryStore();
    if (memory && g_store) CopyRows(*g_store, *memory);
    g_file = std::move(g_store);
    g_store = std::move(memory);
    g_whyUnsaved = reason;
    g_nextRetry = std::chrono::steady_clock::now() + kRetryInterval;
    Log::Error("preferences: cannot write '" + key + "' to " + g_path + " (" + reason +
               "); keeping it and later changes in memory and trying again to write them");
}

// Tries to hand the changes held in memory to the file, in one transaction. True once the file is
// in use again (or when nothing waits to be written).
bool Sync(bool force) {
    if (g_path.empty() || Attached()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now < g_nextRetry) return false;
    g_nextRetry = now + kRetryInterval;
    if (!g_file) {
        std::string error;
        if (!DataDir::Ensure(g_dir, &error)) {
            g_whyUnsaved = error;
            return false;
        }
        Failure failure;
        g_file = OpenStore(g_path, &failure);
        if (!g_file) {
            g_whyUnsaved = failure.message;
            return false;
        }
    }
    sqlite3* db = g_file->db.get();
    sqlite3_busy_timeout(db, g_busyTimeoutMs);
    Failure failure;
    if (!Exec(db, "BEGIN IMMEDIATE", nullptr, &failure)) {
        g_whyUnsaved = failure.message;
        return false;
    }
    std::string message;
    bool ok = !g_clearAll || RemoveAll(*g_file, "", nullptr, &message) == SQLITE_DONE;
    for (auto it = g_dirty.begin(); ok && it != g_dirty.end(); ++it) {
        sqlite3_stmt* get = g_store->get.get();
        StatementUse use(get);
        if (Lookup(*g_store, *it)) {
            sqlite3_stmt* put = g_file->put.get();
            StatementUse usePut(put);
            const bool bound = BindText(put, 1, *it) &&
                               sqlite3_bind_value(put, 2, sqlite3_column_value(get, 0)) == SQLITE_OK;
            ok = StepWrite(*g_file, put, bound, &message) == SQLITE_DONE;
        } else {
            ok = Remove(*g_file, *it, nullptr, &message) == SQLITE_DONE;
        }
    }
    if (ok && !Exec(db, "COMMIT", nullptr, &failure)) {
        ok = false;
        message = failure.message;
    }
    if (!ok) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        g_whyUnsaved = message;
        return false;
    }
    const std::size_t written = g_dirty.size() + (g_clearAll ? 1 : 0);
    g_store = std::move(g_file);
    g_dirty.clear();
    g_clearAll = false;
    g_whyUnsaved.clear();
    Log::Info("preferences: the " + std::to_string(written) + " changes kept in memory are now written to " +
              g_path);
    return true;
}

// Applies a write to the store in use; a file that refuses it hands over to the copy in memory.
void Write(const std::string& key, const void* value, WriteOp op, const std::string& what) {
    Store* store = Current();
    std::string message;
    if (Attached()) {
        const int rc = op(*store, key, value, &message);
        if (rc == SQLITE_DONE) return;
        if (rc == SQLITE_TOOBIG) {
            Log::Error("preferences: cannot " + what + ": " + message);
            return;
        }
        Detach(key, message);
        store = g_store.get();
    }
    if (op(*store, key, value, &message) != SQLITE_DONE) {
        Log::Error("preferences: cannot " + what + ": " + message);
        return;
    }
    if (g_path.empty()) return;
    if (op == RemoveAll) {
        g_dirty.clear();
        g_clearAll = true;
    } else {
        g_dirty.insert(key);
    }
    Sync(false);
}

void Reset() {
    g_store.reset();
    g_file.reset();
    g_dir.clear();
    g_path.clear();
    g_dirty.clear();
    g_clearAll = false;
    g_whyUnsaved.clear();
    g_reported.clear();
}

}  // namespace

bool PlayerPrefs::Open(const std::string& dir) {
    std::lock_guard lock(g_mutex);
    Reset();
    const std::string path = (fs::path(dir) / kFileName).string();
    std::string reason;
    if (DataDir::Ensure(dir, &reason)) {
        Failure failure;
        g_store = OpenStore(path, &failure);
        if (!g_store && failure.damaged && Exists(path)) {
            std::string movedTo;
            std::string moveError;
            if (MoveAside(path, &movedTo, &moveError)) {
                Log::Error("preferences: store " + path + " is unusable (" + failure.message +
                           "); moved it to " + movedTo + " and started a fresh store");
                g_store = OpenStore(path, &failure);
            } else {
                failure.message += "; " + moveError;
            }
        }
        if (g_store) {
            g_dir = dir;
            g_path = path;
            Log::Info("preferences: using " + path);
            return true;
        }
        reason = failure.message;
    }
    // Play on with whatever the file holds; nothing beside it is created or changed.
    g_dir = dir;
    g_path = path;
    g_whyUnsaved = reason;
    g_nextRetry = std::chrono::steady_clock::now() + kRetryInterval;
    g_store = OpenMemoryStore();
    std::string read;
    if (!Exists(path)) {
        read = "there are no stored values to read";
    } else {
        std::string why;
        const int rows = ReadSnapshot(path, *g_store, &why);
        read = rows < 0 ? "its values could not be read either (" + why + ")"
                        : "playing on with the " + std::to_string(rows) + " values read from it";
    }
    Log::Error("preferences: cannot write to " + path + " (" + reason + "); " + read +
               ", keeping changes in memory and trying again to write them");
    return false;
}

void PlayerPrefs::Close() {
    std::lock_guard lock(g_mutex);
    if (!Sync(true)) {
        const std::size_t lost = g_dirty.size() + (g_clearAll ? 1 : 0);
        if (lost > 0) {
            std::string keys;
            for (const std::string& key : g_dirty) keys += (keys.empty() ? "" : ", ") + key;
            if (g_clearAll) keys += std::string(keys.empty() ? "" : ", ") + "(every key deleted)";
            Log::Error("preferences: " + std::to_string(lost) + " changes could not be written to " + g_path +
                       " (" + g_whyUnsaved + ") and are lost: " + keys);
        }
    }
    Reset();
    g_busyTimeoutMs = kDefaultBusyTimeoutMs;
    g_batchHook = nullptr;
}

bool PlayerPrefs::IsOpen() {
    std::lock_guard lock(g_mutex);
    return Attached();
}

std::string PlayerPrefs::FilePath() {
    std::lock_guard lock(g_mutex);
    return Attached() ? g_path : std::string();
}

int PlayerPrefs::UnsavedChanges() {
    std::lock_guard lock(g_mutex);
    return static_cast<int>(g_dirty.size()) + (g_clearAll ? 1 : 0);
}

void PlayerPrefs::SetBusyTimeout(int milliseconds) {
    std::lock_guard lock(g_mutex);
    g_busyTimeoutMs = std::max(0, milliseconds);
    if (g_store && !g_store->path.empty()) sqlite3_busy_timeout(g_store->db.get(), g_busyTimeoutMs);
    if (g_file) sqlite3_busy_timeout(g_file->db.get(), g_busyTimeoutMs);
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    std::lock_guard lock(g_mutex);
    Store* store = Current();
    if (!store) return defaultValue;
    sqlite3_stmt* s = store->get.get();
    StatementUse use(s);
    if (!Lookup(*store, key)) return defaultValue;
    const int type = sqlite3_column_type(s, 0);
    if (type != SQLITE_INTEGER) {
        ReportOnce(key, "preferences: '" + key + "' holds " + TypeName(type) +
                            ", not an integer; reading it as " + std::to_string(defaultValue));
        return defaultValue;
    }
    const sqlite3_int64 value = sqlite3_column_int64(s, 0);
    if (value < INT_MIN || value > INT_MAX) {
        ReportOnce(key, "preferences: '" + key + "' holds " + std::to_string(value) +
                            ", outside the 32-bit range; reading it as " + std::to_string(defaultValue));
        return defaultValue;
    }
    return static_cast<int>(value);
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
    std::lock_guard lock(g_mutex);
    Write(key, &value, PutInt, "write '" + key + "'");
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    std::lock_guard lock(g_mutex);
    Store* store = Current();
    if (!store) return defaultValue;
    sqlite3_stmt* s = store->get.get();
    StatementUse use(s);
    if (!Lookup(*store, key)) return defaultValue;
    const int type = sqlite3_column_type(s, 0);
    if (type != SQLITE_TEXT) {
        ReportOnce(key, "preferences: '" + key + "' holds " + TypeName(type) +
                            ", not a text; reading it as \"" + defaultValue + "\"");
        return defaultValue;
    }
    return ColumnText(s, 0);
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    std::lock_guard lock(g_mutex);
    Write(key, &value, PutString, "write '" + key + "'");
}

namespace {
// The whole batch in one transaction on `store`; rolled back on the first refusal.
int WriteBatch(Store& store, const std::vector<PrefWrite>& writes, std::string* message) {
    sqlite3* db = store.db.get();
    Failure failure;
    if (!Exec(db, "BEGIN IMMEDIATE", nullptr, &failure)) {
        *message = failure.message;
        return SQLITE_BUSY;
    }
    int rc = SQLITE_DONE;
    for (const PrefWrite& w : writes) {
        if (const int* number = std::get_if<int>(&w.value))
            rc = PutInt(store, w.key, number, message);
        else
            rc = PutString(store, w.key, &std::get<std::string>(w.value), message);
        if (rc != SQLITE_DONE) break;
        if (g_batchHook) g_batchHook(w.key);
    }
    if (rc == SQLITE_DONE && !Exec(db, "COMMIT", nullptr, &failure)) {
        rc = SQLITE_IOERR;
        *message = failure.message;
    }
    if (rc != SQLITE_DONE) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}
}  // namespace

bool PlayerPrefs::SetAll(const std::vector<PrefWrite>& writes) {
    std::lock_guard lock(g_mutex);
    Store* store = Current();
    if (!store || writes.empty()) return store != nullptr;
    std::string message;
    if (Attached()) {
        const int rc = WriteBatch(*store, writes, &message);
        if (rc == SQLITE_DONE) return true;
        if (rc == SQLITE_TOOBIG) {
            Log::Error("preferences: cannot write '" + writes.front().key +
                       "' and the rest of its batch: " + message);
            return false;
        }
        Detach(writes.front().key, message);
        store = g_store.get();
    }
    if (WriteBatch(*store, writes, &message) != SQLITE_DONE) {
        Log::Error("preferences: cannot write '" + writes.front().key +
                   "' and the rest of its batch: " + message);
        return false;
    }
    if (g_path.empty()) return true;
    for (const PrefWrite& w : writes) g_dirty.insert(w.key);
    Sync(false);  // hands every held change to the file in one transaction
    return true;
}

void PlayerPrefs::SetBatchWriteHook(std::function<void(const std::string& key)> hook) {
    std::lock_guard lock(g_mutex);
    g_batchHook = std::move(hook);
}

bool PlayerPrefs::HasKey(const std::string& key) {
    std::lock_guard lock(g_mutex);
    Store* store = Current();
    if (!store) return false;
    StatementUse use(store->get.get());
    return Lookup(*store, key);
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    std::lock_guard lock(g_mutex);
    Write(key, nullptr, Remove, "delete '" + key + "'");
}

void PlayerPrefs::DeleteAll() {
    std::lock_guard lock(g_mutex);
    Write("", nullptr, RemoveAll, "delete every key");
}

bool PlayerPrefs::Save() {
    std::lock_guard lock(g_mutex);
    if (!Sync(true) || !Attached()) return false;
    // A checkpoint flushes the journal to the disk before copying it into the store file.
    const int rc =
        sqlite3_wal_checkpoint_v2(g_store->db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Log::Error("preferences: cannot flush " + g_path + ": " + sqlite3_errmsg(g_store->db.get()));
        return false;
    }
    return true;
}

std::vector<std::string> PlayerPrefs::DescribeAll() {
    std::lock_guard lock(g_mutex);
    std::vector<std::string> lines;
    Store* store = Current();
    if (!store) return lines;
    sqlite3_stmt* s = store->list.get();
    StatementUse use(s);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::string line = Escape(ColumnText(s, 0));
        switch (sqlite3_column_type(s, 1)) {
            case SQLITE_INTEGER:
                line += " int " + std::to_string(sqlite3_column_int64(s, 1));
                break;
            case SQLITE_TEXT:
                line += " string " + Escape(ColumnText(s, 1));
                break;
            // Only a hand-edited store holds these; show them rather than hide them.
            case SQLITE_FLOAT:
                line += " real " + ColumnText(s, 1);
                break;
            case SQLITE_BLOB:
                line += " blob " + std::to_string(sqlite3_column_bytes(s, 1)) + " bytes";
                break;
            default:
                line += " null";
                break;
        }
        lines.push_back(std::move(line));
    }
    if (rc != SQLITE_DONE)
        Log::Error("preferences: cannot list keys: " + std::string(sqlite3_errmsg(store->db.get())));
    return lines;
}

}  // namespace tw

TW_REGISTER_RESET(tw::PlayerPrefs::Close);
