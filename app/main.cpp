#include <cstdio>
#include <exception>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "race/ContentLoader.h"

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
    // Content is checked at start-up; this catches what a later load still finds wrong, and
    // anything else unexpected, with a message instead of an abort.
    try {
        return RunGame(options);
    } catch (const ContentError& e) {
        std::fprintf(stderr, "tarnwheel: bad content: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnwheel: %s\n", e.what());
        return 1;
    }
}
