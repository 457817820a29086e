#pragma once
#include <string>

namespace tw {

// Where the player's state (preferences, analytics log, notification schedule) lives.
class DataDir {
  public:
    // The --data-dir value if given, else $TARNWHEEL_DATA_DIR, else $XDG_DATA_HOME/tarnwheel,
    // else $HOME/.local/share/tarnwheel. A relative $XDG_DATA_HOME is ignored, as the XDG rules ask.
    static std::string Resolve(const std::string& cliValue);

    // Creates the directory and its parents when missing. On failure returns false and, when
    // error is given, says why in words that name the directory.
    static bool Ensure(const std::string& dir, std::string* error);
};

}  // namespace tw
