// The store on a disk that fills up, on a read-only disk and under another process's lock: every
// stored value stays readable and in its file, changes wait in memory and reach the file once it
// takes them again. The disks are small real filesystems mounted for the test.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "tests/prefs/SmallDisk.h"

namespace fs = std::filesystem;
using tw::PlayerPrefs;

namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts lines of level Error; each comparison adds 1 or 0. Tests use the total to show that a
// lasting fault is reported once and not for each write.
int ErrorLines(const tw::LogCapture& log) {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.level == tw::LogLevel::Error;
    return n;
}

// A data directory on its own small in-memory filesystem.
class SmallDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping here keeps the test body from running, but TearDown still runs, so Close has to
        // accept a store that was never opened.
        if (!disk_.Mounted()) GTEST_SKIP() << "cannot mount a small filesystem here: " << disk_.Error();
        // The store lives in a subdirectory, so a test can delete dir_ without touching the mount
        // point, and the file that fills the disk stays out of listings of dir_.
        dir_ = disk_.Path() + "/data";
        store_ = dir_ + "/prefs.db";
    }
    // The store is closed here, before the fixture's destruction unmounts the disk under it.
    void TearDown() override { PlayerPrefs::Close(); }

    // A store holding what a player of some standing has.
    void StoreProgress() {
        ASSERT_TRUE(PlayerPrefs::Open(dir_));
        PlayerPrefs::SetInt("TotalScore", 1000);
        PlayerPrefs::SetInt("LevelsCompleted", 2);
        PlayerPrefs::SetString("KartUnlocked", "0,3,");
        PlayerPrefs::Close();
    }

    // Checks the stored values through the current store, whether they come from the file or from
    // memory. Only the coin total varies between calls.
    void ExpectProgress(int coins) {
        EXPECT_EQ(PlayerPrefs::GetInt("TotalScore"), coins);
        EXPECT_EQ(PlayerPrefs::GetInt("LevelsCompleted"), 2);
        EXPECT_EQ(PlayerPrefs::GetString("KartUnlocked"), "0,3,");
    }

    void FillDisk() { disk_.Fill(); }
    void FreeDisk() { disk_.Free(); }
    void RemountReadOnly() { ASSERT_TRUE(disk_.RemountReadOnly()) << std::strerror(errno); }

    bool AnythingSetAside() const {
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().find("corrupt") != std::string::npos) return true;
        return false;
    }

    SmallDiskMount disk_;
    std::string dir_;
    std::string store_;
};

TEST_F(SmallDisk, FullDiskKeepsTheStoreAndWritesWhatWaitedOnceThereIsRoom) {
    struct Case {
        const char* name;
        bool fullBeforeOpen;  // else the disk fills during play
    };
    for (const Case c : {Case{"full when the game starts", true}, Case{"fills during play", false}}) {
        SCOPED_TRACE(c.name);
        // The second case needs a clean start, with the old store gone and room on the disk again.
        // In the first case neither the directory nor the filler exists, and removing them does
        // nothing.
        fs::remove_all(dir_);
        FreeDisk();
        StoreProgress();
        if (HasFatalFailure()) return;

        tw::LogCapture log;
        if (c.fullBeforeOpen) FillDisk();
        PlayerPrefs::Open(dir_);
        if (!c.fullBeforeOpen) FillDisk();
        ExpectProgress(1000);
        PlayerPrefs::SetInt("TotalScore", 1500);
        // Large enough that the journal must grow, which a full disk refuses.
        PlayerPrefs::SetString("Username", std::string(64 * 1024, 'n'));
        PlayerPrefs::SetInt("BestTime", 75);
        ExpectProgress(1500);
        EXPECT_EQ(PlayerPrefs::GetInt("BestTime"), 75);
        EXPECT_FALSE(PlayerPrefs::Save()) << "nothing fits on the disk yet";
        // TotalScore, Username and BestTime are waiting, one change for each key.
        EXPECT_EQ(PlayerPrefs::UnsavedChanges(), 3);
        EXPECT_EQ(ErrorLines(log), 1) << "one line says the store is not being written";
        EXPECT_TRUE(fs::exists(store_));
        EXPECT_FALSE(AnythingSetAside()) << "an undamaged store is never set aside";

        FreeDisk();
        EXPECT_TRUE(PlayerPrefs::Save());
        EXPECT_EQ(PlayerPrefs::UnsavedChanges(), 0);
        EXPECT_TRUE(PlayerPrefs::IsOpen());
        PlayerPrefs::Close();
        // Catching up with the waiting changes must not add a second error line.
        EXPECT_EQ(ErrorLines(log), 1);

        // Reopening proves that the values are in the file, since Close dropped whatever was held
        // in memory.
        ASSERT_TRUE(PlayerPrefs::Open(dir_));
        ExpectProgress(1500);
        EXPECT_EQ(PlayerPrefs::GetString("Username").size(), 64u * 1024);
        EXPECT_EQ(PlayerPrefs::GetInt("BestTime"), 75);
        PlayerPrefs::Close();
    }
}

TEST_F(SmallDisk, ChangesThatNeverFitAreReportedAsLostWhenTheStoreCloses) {
    StoreProgress();
    if (HasFatalFailure()) return;
    FillDisk();
    tw::LogCapture log;
    PlayerPrefs::Open(dir_);
    PlayerPrefs::SetInt("TotalScore", 1400);
    PlayerPrefs::Close();
    // One key was changed while the disk was full, so the count is 1 and the list of lost keys
    // holds TotalScore alone.
    EXPECT_TRUE(log.ContainsError("1 changes could not be written to " + store_)) << "and says which";
    EXPECT_TRUE(log.ContainsError("are lost: TotalScore"));
    FreeDisk();
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    // The refused 1400 is gone, and the file still has the 1000 it held before.
    ExpectProgress(1000);
}

TEST_F(SmallDisk, ReadOnlyDiskIsReadAndPlayedOnInMemory) {
    StoreProgress();
    if (HasFatalFailure()) return;
    const std::string before = ReadBytes(store_);
    // StoreProgress has closed the store by now. The kernel refuses to make a filesystem read-only
    // while a file on it is open for writing.
    RemountReadOnly();
    if (HasFatalFailure()) return;

    tw::LogCapture log;
    // Open returns false because nothing can be written, yet it has loaded the three stored values
    // into memory. A false result therefore does not mean an empty store.
    EXPECT_FALSE(PlayerPrefs::Open(dir_));
    EXPECT_EQ(ErrorLines(log), 1);
    EXPECT_TRUE(log.ContainsError(store_));
    EXPECT_TRUE(log.ContainsError("3 values read from it"));
    ExpectProgress(1000);
    const std::vector<std::string> listed = {"KartUnlocked string 0,3,", "LevelsCompleted int 2",
                                             "TotalScore int 1000"};
    EXPECT_EQ(PlayerPrefs::DescribeAll(), listed);

    PlayerPrefs::SetInt("TotalScore", 1200);
    // Deleting has to hide a value that came from the file although the file itself cannot change.
    PlayerPrefs::DeleteKey("KartUnlocked");
    EXPECT_EQ(PlayerPrefs::GetInt("TotalScore"), 1200);
    EXPECT_FALSE(PlayerPrefs::HasKey("KartUnlocked"));
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(ErrorLines(log), 1) << "later writes add no lines";
    PlayerPrefs::Close();
    // Changes were made in memory and the store was closed, and still the file must match its
    // earlier content byte for byte.
    EXPECT_EQ(ReadBytes(store_), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
        << "no journal or set-aside file appears beside the store";
}

TEST_F(SmallDisk, ReadOnlyDiskWithNoStoreStartsEmpty) {
    // The directory has to exist before the remount, because it cannot be created on a read-only
    // disk.
    fs::create_directories(dir_);
    RemountReadOnly();
    if (HasFatalFailure()) return;
    tw::LogCapture log;
    EXPECT_FALSE(PlayerPrefs::Open(dir_));
    EXPECT_TRUE(log.ContainsError("no stored values"));
    PlayerPrefs::SetInt("TotalScore", 5);
    EXPECT_EQ(PlayerPrefs::GetInt("TotalScore"), 5);
    EXPECT_EQ(PlayerPrefs::UnsavedChanges(), 1);
}

class LockedStore : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tw-lock-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        store_ = dir_ + "/prefs.db";
        ASSERT_TRUE(PlayerPrefs::Open(dir_));
        PlayerPrefs::SetInt("TotalScore", 1000);
        PlayerPrefs::Close();
    }
    void TearDown() override {
        // The lock goes first, so that a test that stopped early does not leave Close trying to
        // write against it. Tests that already unlocked make this a no-op.
        Unlock();
        PlayerPrefs::Close();
        fs::remove_all(dir_);
    }

    // Another process's connection taking the write lock, as a second copy of the game would.
    void Lock() {
        // BEGIN IMMEDIATE takes SQLite's write lock at once instead of at the first write, so the
        // store is locked as soon as this returns. The transaction changes nothing, and its COMMIT
        // in Unlock just lets go.
        ASSERT_EQ(sqlite3_open(store_.c_str(), &other_), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void Unlock() {
        // A null other_ means no lock is held, which makes repeated calls harmless.
        if (!other_) return;
        sqlite3_exec(other_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other_);
        other_ = nullptr;
    }

    std::string dir_;
    std::string store_;
    sqlite3* other_ = nullptr;
};

TEST_F(LockedStore, AShortLockIsWaitedFor) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    Lock();
    // The helper thread owns other_ until the join below, so the test must not call Unlock itself
    // before that.
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Unlock();
    });
    tw::LogCapture log;
    // This call has to wait inside the store for about 300 ms and then succeed. The default busy
    // timeout must therefore be longer than that, or the write would be kept in memory and logged.
    PlayerPrefs::SetInt("TotalScore", 1500);
    release.join();
    EXPECT_EQ(ErrorLines(log), 0);
    EXPECT_TRUE(PlayerPrefs::IsOpen());
    EXPECT_EQ(PlayerPrefs::UnsavedChanges(), 0);
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    EXPECT_EQ(PlayerPrefs::GetInt("TotalScore"), 1500);
}

TEST_F(LockedStore, ALongLockKeepsTheWriteInMemoryUntilItIsReleased) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    // The lock outlasts any wait here, so a short timeout keeps the test quick. It is set after
    // Open, on the store already in use.
    PlayerPrefs::SetBusyTimeout(100);
    Lock();
    tw::LogCapture log;
    PlayerPrefs::SetInt("TotalScore", 1500);
    PlayerPrefs::SetInt("LevelsCompleted", 3);
    EXPECT_EQ(ErrorLines(log), 1);
    // The line names the first key that could not be written. The second refused write joins the
    // waiting changes without a line of its own.
    EXPECT_TRUE(log.ContainsError("cannot write 'TotalScore' to " + store_));
    EXPECT_EQ(PlayerPrefs::GetInt("TotalScore"), 1500);
    EXPECT_FALSE(PlayerPrefs::Save()) << "still locked";
    EXPECT_EQ(PlayerPrefs::UnsavedChanges(), 2);

    Unlock();
    // One Save after the release writes both waiting changes, which the reopened store confirms
    // below.
    EXPECT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    EXPECT_EQ(ErrorLines(log), 1);
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    EXPECT_EQ(PlayerPrefs::GetInt("TotalScore"), 1500);
    EXPECT_EQ(PlayerPrefs::GetInt("LevelsCompleted"), 3);
}

}  // namespace
