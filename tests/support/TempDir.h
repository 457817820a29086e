// A fresh, empty directory of one test's own under the system's temporary directory.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace tw_test {

// `pattern` is a file name ending in XXXXXX, which is replaced to make the name unique.
inline std::string FreshDir(const std::string& pattern) {
    std::string path = (std::filesystem::temp_directory_path() / pattern).string();
    if (!mkdtemp(path.data())) return {};
    return path;
}

}  // namespace tw_test
