/*
 * Tests the key-value store behind PlayerPrefs and the choice and creation of its data directory.
 * Most tests open the store in a fresh temporary directory, write through the static calls, then
 * close and reopen it so that the reads come from the file. Others damage the file, edit it
 * directly through SQLite or kill a writing process, then check what the next open makes of it. As
 * the store is shared by the whole process, it must be closed before its directory is deleted or
 * its file is changed from outside.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include "engine/DataDir.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"

namespace fs = std::filesystem;
using tw::PlayerPrefs;

namespace {

class PlayerPrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tw-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        store_ = dir_ + "/prefs.db";
    }
    void TearDown() override {
        PlayerPrefs::Close();
        fs::remove_all(dir_);
    }

    // Lists the stores that were moved out of the way, one path for each. The journal files moved
    // along with a store share its prefix, so they are filtered out by suffix and do not inflate
    // the count. Directory iteration has no fixed order, hence the sort.
    std::vector<std::string> SetAside() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("prefs.db.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
                found.push_back(entry.path().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // Runs body in a child process, which ends without closing anything, as a crash would.
    static void InChild(const std::function<void()>& body) {
        // Call this while the parent has no store open, because an SQLite connection must not be
        // carried across a fork.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            body();
            // _exit skips static destructors and exit handlers, so nothing can flush the store
            // late. It also keeps the child from returning into the test runner and going on with
            // the parent's tests.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::string dir_;
    std::string store_;
};

// Texts that would break a store that built its SQL by hand, or one that dropped bytes.
const std::vector<std::pair<std::string, std::string>> kAwkwardTexts = {
    {"Username", "Zoë \"the wheel\" O'Brien"},
    {"quote'key", "'); DROP TABLE prefs; --"},
    {"multi\nline", "first\nsecond\\third\r"},
    {"empty", ""},
    {std::string("nul\0key", 7), std::string("a\0b", 3)},
};

TEST_F(PlayerPrefsTest, ValuesSurviveCloseAndReopen) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    EXPECT_TRUE(PlayerPrefs::IsOpen());
    EXPECT_EQ(PlayerPrefs::FilePath(), store_);
    PlayerPrefs::SetInt("max", INT_MAX);
    PlayerPrefs::SetInt("min", INT_MIN);
    PlayerPrefs::SetInt("replaced", 1);
    PlayerPrefs::SetInt("replaced", 2);
    // Storing an integer under a key that held a text replaces the text. After the reopen the
    // integer reads back as 7, while a text read gets its default.
    PlayerPrefs::SetString("retyped", "text first");
    PlayerPrefs::SetInt("retyped", 7);
    for (const auto& [key, value] : kAwkwardTexts) PlayerPrefs::SetString(key, value);
    PlayerPrefs::Close();
    EXPECT_FALSE(PlayerPrefs::IsOpen());
    EXPECT_FALSE(PlayerPrefs::HasKey("max")) << "a closed store must not leak into the in-memory one";

    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    EXPECT_EQ(PlayerPrefs::GetInt("max"), INT_MAX);
    EXPECT_EQ(PlayerPrefs::GetInt("min"), INT_MIN);
    EXPECT_EQ(PlayerPrefs::GetInt("replaced"), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("retyped", -1), 7);
    EXPECT_EQ(PlayerPrefs::GetString("retyped", "def"), "def");
    // std::string comparison covers the full length, so the pair with embedded NUL bytes fails if
    // either the key or the value is cut at the NUL, for example "a\0b" stored as "a".
    for (const auto& [key, value] : kAwkwardTexts)
        EXPECT_EQ(PlayerPrefs::GetString(key, "absent"), value) << key;
    EXPECT_TRUE(PlayerPrefs::Save());
}

TEST_F(PlayerPrefsTest, WritesOfAnotherProcessSurviveItsExit) {
    InChild([&] {
        PlayerPrefs::Open(dir_);
        PlayerPrefs::SetInt("TotalScore", 1234);
        PlayerPrefs::SetString("Username", "child");
        PlayerPrefs::SetInt("gone", 1);
        PlayerPrefs::DeleteKey("gone");
    });
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    EXPECT_EQ(PlayerPrefs::GetInt("TotalScore"), 1234);
    EXPECT_EQ(PlayerPrefs::GetString("Username"), "child");
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
}

// The child sends i down the pipe after SetInt(i) has returned, so each number the parent reads
// stands for a write the store has accepted. The parent kills the child in the middle of its
// endless loop, which leaves it no chance to close the store, and then looks for the acknowledged
// values.
TEST_F(PlayerPrefsTest, EveryAcknowledgedWriteSurvivesSigkill) {
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(acks[0]);
        if (!PlayerPrefs::Open(dir_)) _exit(3);
        for (int i = 0;; ++i) {
            PlayerPrefs::SetInt("key_" + std::to_string(i), i);
            if (write(acks[1], &i, sizeof i) != sizeof i) _exit(4);
        }
    }
    // The parent must drop its own copy of the write end. Otherwise a child that died early would
    // leave the read below waiting forever instead of returning end of file.
    close(acks[1]);
    int last = -1;
    // Numbers start at 0 and the loop stops once 400 has arrived, so 401 writes are acknowledged
    // before the kill.
    while (last < 400) {
        int i = 0;
        ASSERT_EQ(read(acks[0], &i, sizeof i), static_cast<ssize_t>(sizeof i)) << "writer stopped early";
        ASSERT_EQ(i, last + 1);
        last = i;
    }
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    close(acks[0]);

    tw::LogCapture log;
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    EXPECT_TRUE(SetAside().empty());
    EXPECT_EQ(log.Count("unusable"), 0);
    // The child may have stored further keys between the last number read and the signal. Those
    // are neither required nor forbidden, so the check ends at last.
    for (int i = 0; i <= last; ++i) ASSERT_EQ(PlayerPrefs::GetInt("key_" + std::to_string(i), -1), i);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One way to spoil a store. The test calls make with an existing, empty directory and no store
// open, and make must leave none open either.
struct Damage {
    const char* name;
    // Leaves a bad store at dir/prefs.db.
    void (*make)(const std::string& dir);
};

const Damage kDamages[] = {
    {"garbage",
     [](const std::string& dir) {
         std::string bytes;
         // The bytes run from A to W and repeat, so the file does not begin with the header that
         // marks an SQLite database.
         for (int i = 0; i < 5000; ++i) bytes += static_cast<char>('A' + i % 23);
         WriteFile(dir + "/prefs.db", bytes);
     }},
    {"truncated halfway",
     [](const std::string& dir) {
         PlayerPrefs::Open(dir);
         // The texts alone come to 2000 * 50 = 100000 bytes, well above the 40000 checked below,
         // so halving the file is bound to cut off stored data.
         for (int i = 0; i < 2000; ++i)
             PlayerPrefs::SetString("key_" + std::to_string(i), std::string(50, 'x'));
         PlayerPrefs::Close();
         const std::string path = dir + "/prefs.db";
         ASSERT_FALSE(fs::exists(path + "-wal")) << "closing should fold the journal into the file";
         const auto size = fs::file_size(path);
         ASSERT_GT(size, 40000u);
         // The first half keeps the SQLite header, so the file still looks like a database at its
         // start and the loss shows up further in.
         fs::resize_file(path, size / 2);
     }},
    {"directory in the way", [](const std::string& dir) { fs::create_directory(dir + "/prefs.db"); }},
    {"foreign database",
     [](const std::string& dir) {
         // This is a sound SQLite file that even has a table called prefs, but with other columns.
         // Opening it succeeds, so the table's layout has to give it away.
         sqlite3* db = nullptr;
         sqlite3_open((dir + "/prefs.db").c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, amount REAL)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
     }},
};

TEST_F(PlayerPrefsTest, UnusableStoreIsSetAsideAndReplacedByAFreshOne) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        damage.make(dir_);
        // A failed ASSERT inside make returns from that lambda alone, so the test has to ask for
        // the failure and stop itself.
        if (HasFatalFailure()) return;
        // A stale journal beside a bad store must not be replayed into the fresh one.
        WriteFile(store_ + "-wal", "stale journal");

        tw::LogCapture log;
        ASSERT_TRUE(PlayerPrefs::Open(dir_));
        EXPECT_TRUE(PlayerPrefs::IsOpen());
        const auto moved = SetAside();
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_TRUE(log.ContainsError(store_));
        EXPECT_TRUE(log.ContainsError(moved[0]));
        // SQLite finds a journal by the database's name plus "-wal", so the moved journal must
        // carry the new name of its store and keep its content.
        EXPECT_EQ(ReadFile(moved[0] + "-wal"), "stale journal");
        EXPECT_TRUE(PlayerPrefs::DescribeAll().empty());
        PlayerPrefs::SetInt("after", 5);
        PlayerPrefs::Close();
        // The second open shows that the replacement is a usable store on disk and not the
        // in-memory fallback.
        ASSERT_TRUE(PlayerPrefs::Open(dir_));
        EXPECT_EQ(PlayerPrefs::GetInt("after"), 5);
        PlayerPrefs::Close();
    }
}

TEST_F(PlayerPrefsTest, SetAsideStoresNeverOverwriteEachOther) {
    tw::LogCapture log;
    for (int round = 0; round < 3; ++round) {
        // The round number is the 23rd character, so the first 30 bytes compared below differ
        // between the three files.
        WriteFile(store_, "not a database, round " + std::to_string(round) + std::string(600, '#'));
        // The three rounds can easily run within one second, so names taken from a clock that
        // coarse would collide. Three files with three different contents show that none replaced
        // another.
        ASSERT_TRUE(PlayerPrefs::Open(dir_));
        PlayerPrefs::Close();
    }
    const auto moved = SetAside();
    ASSERT_EQ(moved.size(), 3u);
    std::set<std::string> contents;
    for (const auto& path : moved) contents.insert(ReadFile(path).substr(0, 30));
    EXPECT_EQ(contents.size(), 3u);
}

TEST_F(PlayerPrefsTest, UnusableDirectoryFallsBackToMemory) {
    // A regular file as the parent stops directory creation for any user, whereas missing
    // permissions would not stop a test run as root.
    const std::string blocked = dir_ + "/file";
    WriteFile(blocked, "x");
    tw::LogCapture log;
    EXPECT_FALSE(PlayerPrefs::Open(blocked + "/data"));
    EXPECT_TRUE(log.ContainsError(blocked));
    EXPECT_FALSE(PlayerPrefs::IsOpen());
    PlayerPrefs::SetInt("TotalScore", 9);
    EXPECT_EQ(PlayerPrefs::GetInt("TotalScore"), 9);
    // The value is readable but has no file to go to, and Save must not report success for it.
    EXPECT_FALSE(PlayerPrefs::Save());
}

// Using the store before any Open is a normal mode, so it logs nothing and touches no file. Close
// throws the in-memory values away, and TearDown then closes a second time, which must be
// harmless.
TEST_F(PlayerPrefsTest, WithoutOpenAnInMemoryStoreWorksQuietlyUntilClose) {
    tw::LogCapture log;
    EXPECT_FALSE(PlayerPrefs::IsOpen());
    PlayerPrefs::SetString("Username", "tester");
    EXPECT_EQ(PlayerPrefs::GetString("Username"), "tester");
    EXPECT_TRUE(log.Lines().empty());
    PlayerPrefs::Close();
    EXPECT_FALSE(PlayerPrefs::HasKey("Username"));
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(PlayerPrefsTest, ReadsOfAbsentOrOtherTypedKeysGiveTheDefault) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    PlayerPrefs::SetInt("number", 0);
    PlayerPrefs::SetString("text", "12");
    PlayerPrefs::SetString("blank", "");
    struct Case {
        const char* key;
        int intDefault;
        int wantInt;
        const char* wantString;  // with default "def"
        bool present;
    };
    // The number is stored as 0 and read with default 5, so a stored zero cannot pass for a
    // missing key. The text "12" is not converted to an integer, and an empty text still counts as
    // present.
    const Case cases[] = {
        {"number", 5, 0, "def", true},  {"text", 5, 5, "12", true},       {"blank", 5, 5, "", true},
        {"absent", 5, 5, "def", false}, {"Number", -1, -1, "def", false},  // keys are case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, c.intDefault), c.wantInt);
        EXPECT_EQ(PlayerPrefs::GetString(c.key, "def"), c.wantString);
        EXPECT_EQ(PlayerPrefs::HasKey(c.key), c.present);
    }
    EXPECT_EQ(PlayerPrefs::GetInt("absent"), 0);
    EXPECT_EQ(PlayerPrefs::GetString("absent"), "");

    PlayerPrefs::DeleteKey("number");
    PlayerPrefs::DeleteKey("never there");
    EXPECT_FALSE(PlayerPrefs::HasKey("number"));
    EXPECT_EQ(PlayerPrefs::GetInt("number", 3), 3);
    EXPECT_TRUE(PlayerPrefs::HasKey("text"));
    PlayerPrefs::DeleteAll();
    EXPECT_TRUE(PlayerPrefs::DescribeAll().empty());
}

TEST_F(PlayerPrefsTest, HandEditedValuesOfOtherKindsReadAsDefaults) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    PlayerPrefs::SetInt("ok", 1);
    PlayerPrefs::Close();
    // The rows go in through a separate connection, after Close, because the PlayerPrefs setters
    // used here take just int and string values.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store_.c_str(), &db), SQLITE_OK);
    // 1099511627776 is 2^40, which fits SQLite's 64-bit integers but not an int. Simply cutting it
    // to 32 bits would give 0, a believable value, instead of the default.
    ASSERT_EQ(
        sqlite3_exec(db,
                     "INSERT INTO prefs VALUES ('huge', 1099511627776), ('real', 2.5), ('blob', x'0102'),"
                     " ('null', NULL)",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    tw::LogCapture log;
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    for (const char* key : {"huge", "real", "blob", "null"}) {
        EXPECT_EQ(PlayerPrefs::GetInt(key, -7), -7) << key;
        EXPECT_EQ(PlayerPrefs::GetString(key, "def"), "def") << key;
    }
    EXPECT_TRUE(log.ContainsError("huge"));
    // The four odd rows and "ok" make five, so values that cannot be read as an int or a text are
    // still listed.
    EXPECT_EQ(PlayerPrefs::DescribeAll().size(), 5u);

    // Each odd value is reported once, however often the game reads it.
    struct Report {
        const char* key;
        const char* line;
    };
    const Report reports[] = {
        {"real", "'real' holds a real number, not an integer; reading it as -7"},
        {"blob", "'blob' holds a blob, not an integer; reading it as -7"},
        {"null", "'null' holds null, not an integer; reading it as -7"},
        {"huge", "'huge' holds 1099511627776, outside the 32-bit range; reading it as -7"},
        {"ok", "'ok' holds an integer, not a text; reading it as \"def\""},
    };
    EXPECT_EQ(PlayerPrefs::GetString("ok", "def"), "def");
    // The first four lines were already logged by the loop over the odd keys, and the "ok" line by
    // the text read just above. Three more reads of each key must leave every count at 1. For "ok"
    // they are valid integer reads, which have nothing to report.
    for (const Report& r : reports) {
        for (int i = 0; i < 3; ++i) PlayerPrefs::GetInt(r.key, -7);
        EXPECT_EQ(log.Count(r.line), 1) << r.key;
    }
    PlayerPrefs::SetString("text", "12");
    EXPECT_EQ(PlayerPrefs::GetInt("text", 3), 3);
    EXPECT_TRUE(log.ContainsError("'text' holds a text, not an integer; reading it as 3"));
}

TEST_F(PlayerPrefsTest, DescribeAllListsOneLinePerKeyInKeyOrder) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    PlayerPrefs::SetString("Username", "two\nlines \\ here");
    PlayerPrefs::SetInt("TotalScore", -40);
    PlayerPrefs::SetString("KartUnlocked", "0,3,");
    PlayerPrefs::SetInt("KartsUnlocked", 1);
    // Keys sort by byte value: "KartU" comes before "Karts" because 'U' is 85 and 's' is 115, and
    // ignoring case would swap them. Newlines and backslashes in a text are escaped so that one
    // key never spreads over two lines.
    const std::vector<std::string> want = {
        "KartUnlocked string 0,3,",
        "KartsUnlocked int 1",
        "TotalScore int -40",
        "Username string two\\nlines \\\\ here",
    };
    EXPECT_EQ(PlayerPrefs::DescribeAll(), want);
}

TEST_F(PlayerPrefsTest, ConcurrentWritersLoseNothing) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) {
                // Appended piece by piece: "t" + std::to_string(t) trips a false -Wrestrict in GCC 12 at -O3.
                std::string key = "t";
                key += std::to_string(t);
                key += '_';
                key += std::to_string(i);
                PlayerPrefs::SetInt(key, i);
                PlayerPrefs::SetString(key + "s", key);
                // A thread must see its own write at once, even while the other three are writing.
                if (PlayerPrefs::GetInt(key, -1) != i) ADD_FAILURE() << key;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Four threads times 100 rounds times two keys, one int and one text, make 800. No two threads
    // share a key, so a smaller number means a lost write.
    EXPECT_EQ(PlayerPrefs::DescribeAll().size(), 800u);
}

// Restores one environment variable when the test is done with it.
class EnvOverride {
  public:
    EnvOverride(const char* name, const char* value) : name_(name) {
        // The old value is copied because setenv may invalidate the pointer getenv returned. An
        // empty optional means the variable was unset, which the destructor restores as unset and
        // not as an empty text. A null value passed in unsets the variable.
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvOverride() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataDirTest, ResolveTakesTheFirstGivenSource) {
    struct Case {
        const char* cli;
        const char* own;
        const char* xdg;
        const char* home;
        const char* want;
    };
    // An empty value counts as not given, just like an unset one. A relative XDG_DATA_HOME is
    // passed over in favour of HOME, while a relative command-line path is taken as it stands. The
    // application's own folder is appended to the XDG and HOME locations but not to a directory
    // named outright.
    const Case cases[] = {
        {"/cli", "/own", "/xdg", "/home/p", "/cli"},
        {"", "/own", "/xdg", "/home/p", "/own"},
        {"", "", "/xdg", "/home/p", "/xdg/tarnwheel"},
        {"", nullptr, "", "/home/p", "/home/p/.local/share/tarnwheel"},
        {"", nullptr, "relative/xdg", "/home/p", "/home/p/.local/share/tarnwheel"},
        {"rel/cli", nullptr, nullptr, "/home/p", "rel/cli"},
    };
    for (const Case& c : cases) {
        EnvOverride own("TARNWHEEL_DATA_DIR", c.own);
        EnvOverride xdg("XDG_DATA_HOME", c.xdg);
        EnvOverride home("HOME", c.home);
        EXPECT_EQ(tw::DataDir::Resolve(c.cli), c.want) << c.want;
    }
}

TEST_F(PlayerPrefsTest, EnsureCreatesNestedDirectoriesAndExplainsFailure) {
    std::string error;
    EXPECT_TRUE(tw::DataDir::Ensure(dir_ + "/a/b/c", &error));
    EXPECT_TRUE(fs::is_directory(dir_ + "/a/b/c"));
    EXPECT_TRUE(tw::DataDir::Ensure(dir_ + "/a/b/c", &error)) << "an existing directory is fine";

    WriteFile(dir_ + "/plain", "x");
    // The three failures are a file where the directory should be, a file as its parent, and an
    // empty path. The message must contain the path when there is one to show.
    for (const std::string& bad : {dir_ + "/plain", dir_ + "/plain/sub", std::string()}) {
        error.clear();
        EXPECT_FALSE(tw::DataDir::Ensure(bad, &error)) << bad;
        EXPECT_FALSE(error.empty());
        if (!bad.empty()) {
            EXPECT_NE(error.find(bad), std::string::npos) << error;
        }
    }
    // The error pointer is optional, so a failing call must cope with null.
    EXPECT_FALSE(tw::DataDir::Ensure(dir_ + "/plain", nullptr));
}

}  // namespace
