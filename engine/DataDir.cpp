/*
 * Picks the directory for the player's state and prepares it for use. Resolve only works out a
 * path and creates nothing; Ensure makes the directory and checks that files can be added to it.
 */
#include "engine/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tw {
namespace {

// Unset and empty variables both give an empty string, so callers treat them alike.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeDir() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    // Services started without a login environment may lack $HOME; the password entry still knows.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] != '\0') return pw->pw_dir;
    // With no home known, the path falls under the working directory.
    return ".";
}

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

}  // namespace

std::string DataDir::Resolve(const std::string& cliValue) {
    if (!cliValue.empty()) return cliValue;
    if (std::string dir = Env("TARNWHEEL_DATA_DIR"); !dir.empty()) return dir;
    // The emptiness test must precede front(). A value of /srv/data gives /srv/data/tarnwheel.
    if (std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/') {
        return (std::filesystem::path(xdg) / "tarnwheel").string();
    }
    return (std::filesystem::path(HomeDir()) / ".local" / "share" / "tarnwheel").string();
}

bool DataDir::Ensure(const std::string& dir, std::string* error) {
    namespace fs = std::filesystem;
    if (dir.empty()) {
        SetError(error, "data directory: no directory given");
        return false;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        SetError(error, "data directory '" + dir + "' cannot be created: " + ec.message());
        return false;
    }
    if (!fs::is_directory(dir, ec)) {
        SetError(error, "data directory '" + dir + "' exists but is not a directory");
        return false;
    }
    // Creating files in a directory takes both write and search permission. access checks these
    // for the real user id, not the effective one.
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
        SetError(error, "data directory '" + dir + "' is not writable");
        return false;
    }
    return true;
}

}  // namespace tw
