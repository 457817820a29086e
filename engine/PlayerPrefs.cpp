#include "engine/PlayerPrefs.h"

#include <sqlite3.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "engine/DataDir.h"
#include "engine/Log.h"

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
    // True when the file itself is at fault (not a database, damaged, wrong layout), as opposed
    // to the surroundings (locked by another process, read-only, disk full): only a damaged
    // file is moved aside, so a healthy store is never thrown away over a passing condition.
    bool damaged = false;
};

// Every call goes through one connection; SQLite's own locking is not relied on.
std::mutex g_mutex;
std::unique_ptr<Store> g_store;

const char* const kFileName = "prefs.db";

bool IsDamageCode(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_FULL:
        case SQLITE_INTERRUPT:
        case SQLITE_AUTH:
            return false;
        default:
            return true;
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
        Fail(failure, SQLITE_CANTOPEN, "not a regular file");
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
        sqlite3_busy_timeout(raw, 2000);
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

Store* Current() {
    if (!g_store) g_store = OpenMemoryStore();
    return g_store.get();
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

// Steps a statement that returns no rows; a refused write is logged with its reason.
void Finish(Store& store, sqlite3_stmt* s, bool bound, const std::string& what) {
    const int rc = bound ? sqlite3_step(s) : SQLITE_TOOBIG;
    if (rc != SQLITE_DONE) {
        Log::Error("preferences: cannot " + what + ": " +
                   (bound ? sqlite3_errmsg(store.db.get()) : sqlite3_errstr(rc)));
    }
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

}  // namespace

bool PlayerPrefs::Open(const std::string& dir) {
    std::lock_guard lock(g_mutex);
    g_store.reset();
    std::string error;
    if (!DataDir::Ensure(dir, &error)) {
        Log::Error("preferences: " + error + "; keeping preferences in memory only, nothing will be saved");
        g_store = OpenMemoryStore();
        return false;
    }
    const std::string path = (fs::path(dir) / kFileName).string();
    Failure failure;
    g_store = OpenStore(path, &failure);
    if (!g_store && failure.damaged && Exists(path)) {
        std::string movedTo;
        std::string moveError;
        if (MoveAside(path, &movedTo, &moveError)) {
            Log::Error("preferences: store " + path + " is unusable (" + failure.message + "); moved it to " +
                       movedTo + " and started a fresh store");
            g_store = OpenStore(path, &failure);
        } else {
            failure.message += "; " + moveError;
        }
    }
    if (!g_store) {
        Log::Error("preferences: cannot use store " + path + " (" + failure.message +
                   "); keeping preferences in memory only, nothing will be saved");
        g_store = OpenMemoryStore();
        return false;
    }
    Log::Info("preferences: using " + path);
    return true;
}

void PlayerPrefs::Close() {
    std::lock_guard lock(g_mutex);
    g_store.reset();
}

bool PlayerPrefs::IsOpen() {
    std::lock_guard lock(g_mutex);
    return g_store && !g_store->path.empty();
}

std::string PlayerPrefs::FilePath() {
    std::lock_guard lock(g_mutex);
    return g_store ? g_store->path : std::string();
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    std::lock_guard lock(g_mutex);
    Store* store = Current();
    if (!store) return defaultValue;
    sqlite3_stmt* s = store->get.get();
    StatementUse use(s);
    if (!Lookup(*store, key) || sqlite3_column_type(s, 0) != SQLITE_INTEGER) return defaultValue;
    const sqlite3_int64 value = sqlite3_column_int64(s, 0);
    if (value < INT_MIN || value > INT_MAX) {
        Log::Error("preferences: '" + key + "' holds " + std::to_string(value) +
                   ", outside the 32-bit range; reading it as " + std::to_string(defaultValue));
        return defaultValue;
    }
    return static_cast<int>(value);
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
    std::lock_guard lock(g_mutex);
    Store* store = Current();
    if (!store) return;
    sqlite3_stmt* s = store->put.get();
    StatementUse use(s);
    const bool bound = BindText(s, 1, key) && sqlite3_bind_int(s, 2, value) == SQLITE_OK;
    Finish(*store, s, bound, "write '" + key + "'");
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    std::lock_guard lock(g_mutex);
    Store* store = Current();
    if (!store) return defaultValue;
    sqlite3_stmt* s = store->get.get();
    StatementUse use(s);
    if (!Lookup(*store, key) || sqlite3_column_type(s, 0) != SQLITE_TEXT) return defaultValue;
    return ColumnText(s, 0);
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    std::lock_guard lock(g_mutex);
    Store* store = Current();
    if (!store) return;
    sqlite3_stmt* s = store->put.get();
    StatementUse use(s);
    const bool bound = BindText(s, 1, key) && BindText(s, 2, value);
    Finish(*store, s, bound, "write '" + key + "'");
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
    Store* store = Current();
    if (!store) return;
    sqlite3_stmt* s = store->remove.get();
    StatementUse use(s);
    Finish(*store, s, BindText(s, 1, key), "delete '" + key + "'");
}

void PlayerPrefs::DeleteAll() {
    std::lock_guard lock(g_mutex);
    Store* store = Current();
    if (!store) return;
    sqlite3_stmt* s = store->clear.get();
    StatementUse use(s);
    Finish(*store, s, true, "delete every key");
}

bool PlayerPrefs::Save() {
    std::lock_guard lock(g_mutex);
    if (!g_store || g_store->path.empty()) return false;
    // A checkpoint flushes the journal to the disk before copying it into the store file.
    const int rc =
        sqlite3_wal_checkpoint_v2(g_store->db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Log::Error("preferences: cannot flush " + g_store->path + ": " + sqlite3_errmsg(g_store->db.get()));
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
