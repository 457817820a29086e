#pragma once
#include "app/CommandLine.h"

// Runs the game as the options say; returns the process exit status
// (0 success, 2 bad usage or bad content, 1 any other failure).
int RunGame(const AppOptions& options);

// Where content is read from: the option, $TARNWHEEL_CONTENT_DIR, beside the program, or the source tree.
std::string ResolveContentDir(const std::string& option);
