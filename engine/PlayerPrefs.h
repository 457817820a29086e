#pragma once
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace tw {

// The player's key-value store: 32-bit integers and texts by key, kept in one SQLite file
// (prefs.db) in the data directory. Every write is committed before it returns, so a killed
// process keeps every write that had returned. Until Open is called, and after Close, the same
// calls work on a throw-away in-memory store. Safe to call from any thread.
//
// When the file cannot take a write (full disk, I/O error, read-only file or directory, another
// process holding the lock past the busy timeout), the game plays on with a copy in memory of
// what could be read: changes stay in memory, one error line says so, and they are written to
// the file as soon as a later write, Save or Close finds it writable again.
// One value of a batch written by PlayerPrefs::SetAll: an integer or a text.
struct PrefWrite {
    std::string key;
    std::variant<int, std::string> value;
};

class PlayerPrefs {
  public:
    PlayerPrefs() = delete;

    // Opens (creating if needed) dir/prefs.db. Only a file that is not a database, has another
    // layout or fails its integrity check is moved aside as prefs.db.corrupt-<time>[-n] and
    // replaced by a fresh one, with an error logged. Returns false, logging one line, when the
    // file cannot be written: the values it holds are then read (read-only) into memory.
    static bool Open(const std::string& dir);
    // Writes what is still held in memory if it can, logs what it cannot (those changes are
    // lost), and closes: the next call starts on an empty in-memory store.
    static void Close();
    // True while writes go straight to the store file.
    static bool IsOpen();
    // The open store file, or "" while the in-memory store is in use.
    static std::string FilePath();
    // Changed keys held in memory that the store file has not taken yet.
    static int UnsavedChanges();
    // How long a write waits for another process's lock before it is kept in memory (2000 ms
    // until Close).
    static void SetBusyTimeout(int milliseconds);

    // A key that is absent, or holds the other type, reads as the caller's default; a value of the
    // wrong type or out of the 32-bit range logs one line per key.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    // Writes every value in one transaction: whatever stops the process, the store holds either
    // all of them or none (a store kept in memory takes them together too, and hands them to the
    // file in one transaction later). Returns false, logging why and with nothing written, when
    // the batch could not be taken at all.
    static bool SetAll(const std::vector<PrefWrite>& writes);
    // Tests only: called inside SetAll after each value is written and before the commit, so a
    // test can stop the process in the middle of a batch. Close() removes it.
    static void SetBatchWriteHook(std::function<void(const std::string& key)> hook);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes are already committed; this also forces them to the disk (survives power loss), and
    // first writes any changes held in memory. False when something is still unsaved.
    static bool Save();

    // One line per key in key order: "<key> int <value>" or "<key> string <value>", with
    // backslash, newline and carriage return written as \\, \n and \r.
    static std::vector<std::string> DescribeAll();
};

}  // namespace tw
