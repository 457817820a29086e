/*
 * Fills the statistics panel from the stored counters and the completed levels each time the panel
 * is enabled. Each figure is bounded before it becomes text, and a widget that is not set is
 * skipped.
 */
#include "frontend/UserStats.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "engine/PlayerPrefs.h"
#include "frontend/PlayerName.h"
#include "race/PlayerData.h"

namespace {

int Stored(const char* key) {
    return tw::PlayerPrefs::GetInt(key, 0);
}

// Counters come from the store, which a long life or a hand edit can push anywhere: sums never wrap
// and nothing shows below zero.
int Sum(int a, int b) {
    // Adding in 64 bits lets the total pass INT_MAX before it is capped. A stored -5 plus 1 gives
    // 1.
    const int64_t s = static_cast<int64_t>(std::max(0, a)) + std::max(0, b);
    return static_cast<int>(std::min<int64_t>(s, INT_MAX));
}

void Put(const tw::Handle<tw::Text>& widget, const std::string& text) {
    if (tw::Text* t = widget.get()) t->text = text;
}

}  // namespace

std::string UserStats::FormatTime(int seconds) {
    const int s = std::max(0, seconds);
    char text[16];
    // Both parts wrap at 60, so 3725 s gives 62 % 60 and 5, shown as "02:05".
    std::snprintf(text, sizeof text, "%02d:%02d", (s / 60) % 60, s % 60);
    return text;
}

void UserStats::OnEnable() {
    const int levels = std::max(0, PlayerData::LevelsCompleted());
    Put(username, PlayerName::DisplayOr("UserProfile"));
    // The added 1 makes an empty store show one kart. The inner max keeps the upper bound at 1 or
    // more, as std::clamp needs ordered bounds.
    Put(kartsUnlocked,
        std::to_string(std::clamp(Sum(Stored(PrefKeys::KartsUnlocked), 1), 1, std::max(1, kartCount))));
    Put(levelsUnlocked, std::to_string(std::clamp(Sum(levels, 1), 1, std::max(1, levelCount))));
    // A completed level counts as a game played and won: 3 multiplayer games with 2 wins and 5
    // levels show 8 and 7.
    Put(gamesPlayed, std::to_string(Sum(Stored(PrefKeys::MultiplayerGamesPlayed), levels)));
    Put(gamesWon, std::to_string(Sum(Stored(PrefKeys::MultiplayerGamesWon), levels)));
    Put(EnemiesEliminated, std::to_string(std::max(0, Stored(PrefKeys::EnemiesEliminated))));
    result = std::max(0, Stored(PrefKeys::BestTime));
    totalTimeText = FormatTime(result);
    Put(bestLapTime, totalTimeText);
    if (tw::Image* avatar = avatarImage.get(); avatar && !avatarSprites.empty()) {
        const int index =
            PlayerData::SafeIndex(tw::PlayerPrefs::GetInt(PrefKeys::SelectedAvatar, 0),
                                  static_cast<int>(avatarSprites.size()), PrefKeys::SelectedAvatar);
        avatar->sprite = avatarSprites[static_cast<size_t>(index)];
    }
}
