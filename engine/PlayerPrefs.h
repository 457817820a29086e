#pragma once
#include <string>
#include <vector>

namespace tw {

// The player's key-value store: 32-bit integers and texts by key, kept in one SQLite file
// (prefs.db) in the data directory. Every write is committed before it returns, so a killed
// process keeps every write that had returned. Until Open succeeds, and after Close, the same
// calls work on a throw-away in-memory store. Safe to call from any thread.
class PlayerPrefs {
  public:
    PlayerPrefs() = delete;

    // Opens (creating if needed) dir/prefs.db. A store that is unreadable or damaged is moved
    // aside as prefs.db.corrupt-<time>[-n] and replaced by a fresh one, with an error logged.
    // Returns false, logging why, when no file store could be had; the in-memory store is then used.
    static bool Open(const std::string& dir);
    // Closes the file store (or drops the in-memory one): the next call starts on an empty
    // in-memory store.
    static void Close();
    static bool IsOpen();
    // The open store file, or "" while the in-memory store is in use.
    static std::string FilePath();

    // A key that is absent, or holds the other type, reads as the caller's default.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes are already committed; this also forces them to the disk (survives power loss).
    static bool Save();

    // One line per key in key order: "<key> int <value>" or "<key> string <value>", with
    // backslash, newline and carriage return written as \\, \n and \r.
    static std::vector<std::string> DescribeAll();
};

}  // namespace tw
