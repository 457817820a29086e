#include <cstdio>

#include "app/CommandLine.h"
#include "app/GameApp.h"

int main(int argc, char** argv) {
    AppOptions options;
    const ParseResult parsed = ParseCommandLine(argc, argv, options);
    if (!parsed.ok) {
        std::fprintf(stderr, "tarnwheel: %s\n%s\n", parsed.error.c_str(), UsageLine());
        return 2;
    }
    if (options.help) {
        std::printf("%s\n%s", UsageLine(), HelpText());
        return 0;
    }
    return RunGame(options);
}
