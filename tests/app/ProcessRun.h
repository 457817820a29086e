#pragma once
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

// Runs the game binary with arguments (already quoted for the shell), capturing its output.
struct ProcessRun {
    int status = -1;
    std::string out;
};

inline ProcessRun RunGameBinary(const std::string& args) {
    ProcessRun r;
    FILE* p = popen((std::string(TW_BINARY) + " " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}
