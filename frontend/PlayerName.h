#pragma once
#include <string>

// The player's display name is typed text and is shown on the menu, the statistics, the
// leaderboard and over the kart in a race; every one of them reads it through here.
class PlayerName {
  public:
    PlayerName() = delete;

    static constexpr int kMaxCharacters = 16;

    // What may be stored and shown: malformed UTF-8 becomes U+FFFD, control characters and line
    // breaks are dropped, surrounding white space is trimmed and at most kMaxCharacters characters
    // (code points) are kept.
    static std::string Clean(const std::string& typed);
    // The stored "Username", cleaned as above (a store edited by hand is no safer than typing);
    // empty when none is chosen.
    static std::string Stored();
    // The stored name, or `fallback` when none is chosen.
    static std::string DisplayOr(const std::string& fallback);
    // Number of code points in valid UTF-8 text.
    static int Length(const std::string& utf8);
};
