#pragma once
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

// Runs the game binary with arguments (already quoted for the shell) and, if given, environment
// settings ("NAME=value ..."), capturing what it prints on both streams.
struct ProcessRun {
    int status = -1;
    std::string out;
};

inline ProcessRun RunGameBinary(const std::string& args, const std::string& environment = "") {
    ProcessRun r;
    const std::string command = (environment.empty() ? "" : "env " + environment + " ") +
                                std::string(TW_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// The preferences stored in a data directory, as the game prints them: key -> value (the rest of
// the line after the type, spaces kept).
inline std::map<std::string, std::string> StoredPrefs(const std::string& dataDir) {
    std::map<std::string, std::string> out;
    std::istringstream lines(RunGameBinary("--print-prefs --log-level error --data-dir " + dataDir).out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string key, type, value;
        if (!(fields >> key >> type)) continue;
        std::getline(fields, value);
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        out[key] = value;
    }
    return out;
}
