/*
 * Fills one results row: the race overload shows a time, the battle overload shows a place, and
 * SetBattleState adds the coloured outcome. The player's row also updates the stored best time.
 * Rows with no time yet draw one from the GameManager's running PlayerTime, so the order in which
 * rows are filled decides the times they show. Labels that are not set are skipped.
 */
#include "race/RankPropertiesWinPannel.h"

#include <cstdio>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "race/GameManager.h"
#include "race/PlayerData.h"
#include "tracking/CarStats.h"

namespace {
void Put(const tw::Handle<tw::Text>& field, const std::string& text) {
    if (tw::Text* t = field.get()) t->text = text;
}
}  // namespace

std::string RankPropertiesWinPannel::FormatTime(int totalSeconds) {
    // Widened before negating, since the negative of INT_MIN does not fit in an int.
    const long long t = totalSeconds < 0 ? -static_cast<long long>(totalSeconds) : totalSeconds;
    // 3725 seconds is 62 minutes, which wraps to 2, so the text is "02:05".
    const int minutes = static_cast<int>((t / 60) % 60);
    const int seconds = static_cast<int>(t % 60);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%s%02d:%02d", totalSeconds < 0 ? "-" : "", minutes, seconds);
    return buffer;
}

void RankPropertiesWinPannel::SetRankProperties(int pos, const std::string& player, const std::string& kart,
                                                const std::string& /*best*/, int totalTime) {
    if (player == CarStats::kPlayerName) {
        PlayerTime = totalTime;
        const int best = tw::PlayerPrefs::GetInt(PrefKeys::BestTime);
        // A best of 0 counts as none stored, so the first time is taken whatever its size.
        if (best == 0 || best > totalTime) tw::PlayerPrefs::SetInt(PrefKeys::BestTime, totalTime);
        tw::Log::Info(std::to_string(tw::PlayerPrefs::GetInt(PrefKeys::BestTime)));
    } else {
        if (totalTime == 0) {
            // Karts still racing are shown behind the player, each by a little more than the last.
            if (GameManager* gm = GameManager::Live()) {
                // This is the GameManager's PlayerTime, not the row's own field: from 90, draws of
                // 5 and 12 give 95 and then 107.
                gm->PlayerTime += tw::Random::Range(1, 20);
                totalTime = gm->PlayerTime;
            }
        }
        tw::Log::Info(std::to_string(PlayerTime));
    }
    Put(posText, std::to_string(pos + 1));
    Put(playerName, player);
    Put(kartName, kart);
    const std::string shown = FormatTime(totalTime);
    Put(bestLap, shown);
    Put(timeText, shown);
    tw::Log::Info("Player Stats set");
}

void RankPropertiesWinPannel::SetRankProperties(int pos, const std::string& player, const std::string& kart,
                                                int position) {
    Put(posText, std::to_string(pos + 1));
    Put(playerName, player);
    Put(kartName, kart);
    Put(bestLap, std::to_string(position + 1));
    tw::Log::Info(std::to_string(PlayerTime));
}

std::string RankPropertiesWinPannel::BattleState(bool winner, int outOrder) {
    if (outOrder > 0) {
        // The last two digits are tested first because 11, 12 and 13 take "th" although they end
        // in 1, 2 and 3; 21 still gives "21st".
        const int tens = outOrder % 100;
        const char* suffix = tens >= 11 && tens <= 13 ? "th"
                             : outOrder % 10 == 1     ? "st"
                             : outOrder % 10 == 2     ? "nd"
                             : outOrder % 10 == 3     ? "rd"
                                                      : "th";
        return "OUT " + std::to_string(outOrder) + suffix;
    }
    return winner ? "WINNER" : "STILL IN";
}

void RankPropertiesWinPannel::SetBattleState(bool winner, int outOrder) {
    tw::Text* t = stateText.get();
    if (!t) return;
    t->text = BattleState(winner, outOrder);
    t->color = outOrder > 0 ? glm::vec4(1.0f, 0.42f, 0.36f, 1.0f)
               : winner     ? glm::vec4(1.0f, 0.78f, 0.15f, 1.0f)
                            : glm::vec4(0.55f, 1.0f, 0.6f, 1.0f);
}
