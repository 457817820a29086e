/*
 * Answers questions about the device from one process-wide state, falling back to Linux system
 * files where no override is set. It also records the quit request and passes links to an external
 * opener program. Reset restores the defaults and is registered so that a general reset includes
 * it.
 */
#include "engine/Device.h"
#include "engine/ResetRegistry.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/Log.h"

// POSIX leaves it to the program to declare this; posix_spawnp needs it to hand the environment
// on.
extern char** environ;

namespace tw {
namespace {
struct State {
    int width = 1280;
    int height = 720;
    int sleepTimeout = -2;
    bool quit = false;
    // An empty optional here means no override is set.
    std::optional<NetworkReachability> reachability;
    std::optional<std::string> model;
    std::optional<int> memory;
    std::string opener = "xdg-open";
    std::string lastUrl;
};
State g;

// The casts matter because isspace is undefined for negative char values. A string of only
// whitespace comes back empty.
std::string Trim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}
}  // namespace

int Device::systemMemorySizeMB() {
    if (g.memory) return *g.memory;
    std::ifstream in("/proc/meminfo");
    std::string key;
    long long kb = 0;
    while (in >> key >> kb) {
        // The file counts in kB: a MemTotal of 16384000 gives 16000 MB.
        if (key == "MemTotal:") return static_cast<int>(kb / 1024);
        // Skips the unit and the rest of the line so that the next read starts at a key.
        in.ignore(1 << 10, '\n');
    }
    return 0;
}

std::string Device::deviceModel() {
    if (g.model) return *g.model;
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string name;
    std::getline(in, name);
    name = Trim(name);
    // A missing or blank file leaves the name empty and gives the generic answer.
    return name.empty() ? std::string("Linux desktop") : name;
}

NetworkReachability Device::internetReachability() {
    // No network is probed; without an override this reports a local network.
    return g.reachability.value_or(NetworkReachability::ReachableViaLocalAreaNetwork);
}

int Device::screenWidth() {
    return g.width;
}
int Device::screenHeight() {
    return g.height;
}
int Device::sleepTimeout() {
    return g.sleepTimeout;
}
std::string Device::applicationVersion() {
    return "1.0.0";
}

void Device::SetScreenSize(int width, int height) {
    // Both sizes must be positive or neither changes: 0 by 600 leaves the old size in place.
    if (width > 0 && height > 0) {
        g.width = width;
        g.height = height;
    }
}
void Device::SetSleepTimeout(int value) {
    g.sleepTimeout = value;
}
void Device::OverrideReachability(NetworkReachability value) {
    g.reachability = value;
}
void Device::OverrideModel(const std::string& model) {
    g.model = model;
}
void Device::OverrideMemory(int megabytes) {
    if (megabytes < 0)
        g.memory.reset();
    else
        g.memory = megabytes;
}

void Device::Quit() {
    g.quit = true;
}
bool Device::quitRequested() {
    return g.quit;
}

bool Device::IsOpenableUrl(const std::string& url) {
    auto starts = [&](const char* prefix) { return url.rfind(prefix, 0) == 0; };
    if (!(starts("http://") || starts("https://") || starts("market://"))) return false;
    if (url.size() > 2048) return false;
    // Read as unsigned so that bytes from 0x80 up are not negative and taken for control
    // characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;  // no spaces or control characters
    return true;
}

bool Device::OpenURL(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Log::Error("Refused to open link: " + url);
        return false;
    }
    // Recorded before the spawn, so it holds the link even if the opener fails to start.
    g.lastUrl = url;
    // Local copies, because argv needs writable character pointers.
    std::string program = g.opener;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        Log::Error("Could not start the link opener '" + program + "' for " + url);
        return false;
    }
    // Reap it without blocking the frame for long; openers return quickly.
    int status = 0;
    // Waits for the opener to exit so that no zombie process is left. Its status is not examined,
    // so true means it started, not that the link opened.
    waitpid(pid, &status, 0);
    return true;
}

void Device::SetLinkOpener(const std::string& program) {
    g.opener = program;
}
const std::string& Device::lastOpenedUrl() {
    return g.lastUrl;
}

void Device::Reset() {
    g = State{};
}

TW_REGISTER_RESET(Device::Reset);

}  // namespace tw
