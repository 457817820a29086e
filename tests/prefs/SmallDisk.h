// A small real filesystem mounted for one test, to run the store on a disk that fills up or is
// read-only. Mounting needs the right to mount; where that is missing, Mounted() is false and the
// test skips.
#pragma once
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

class SmallDiskMount {
  public:
    explicit SmallDiskMount(const char* size = "1m") {
        char pattern[] = "/tmp/tw-disk-XXXXXX";
        if (!mkdtemp(pattern)) {
            error_ = std::strerror(errno);
            return;
        }
        path_ = pattern;
        const std::string options = std::string("size=") + size;
        if (mount("tarnwheel-test", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            error_ = std::strerror(errno);
            std::filesystem::remove(path_);
            path_.clear();
        }
    }
    ~SmallDiskMount() {
        if (path_.empty()) return;
        umount2(path_.c_str(), MNT_DETACH);
        std::filesystem::remove(path_);
    }
    SmallDiskMount(const SmallDiskMount&) = delete;
    SmallDiskMount& operator=(const SmallDiskMount&) = delete;

    bool Mounted() const { return !path_.empty(); }
    const std::string& Error() const { return error_; }
    const std::string& Path() const { return path_; }

    // Writes a file until the filesystem has no room left.
    void Fill() const {
        std::ofstream out(path_ + "/filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (out.write(block.data(), block.size()) && out.flush()) {
        }
    }
    void Free() const { std::filesystem::remove(path_ + "/filler"); }

    bool RemountReadOnly() const {
        return mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

  private:
    std::string path_;
    std::string error_;
};
