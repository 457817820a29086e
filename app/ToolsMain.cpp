// tarnwheel-tools: the track-authoring operations, run on a track file without an editor.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "tools/TrackTools.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(TrackToolUsage().c_str(), stdout);
        return 0;
    }
    TrackToolOptions options;
    std::string error;
    // Bad arguments exit with 2 and print the usage, before any track work starts.
    if (!ParseTrackToolArgs(args, options, error)) {
        std::fprintf(stderr, "tarnwheel-tools: %s\n%s", error.c_str(), TrackToolUsage().c_str());
        return 2;
    }
    // Leaves only errors in the log, so lesser messages do not crowd the report.
    tw::Log::SetMinLevel(tw::LogLevel::Error);
    std::string report;
    const int status = RunTrackTool(options, report);
    // A failed run reports to stderr with the program's name in front, so redirected stdout holds
    // only successful reports.
    std::fprintf(status == 0 ? stdout : stderr, "%s%s\n",
                 status == 0 ? "" : "tarnwheel-tools: ", report.c_str());
    return status;
}
