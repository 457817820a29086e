/*
 * Builds a fresh four-row board each time the panel is enabled. Opponent names are drawn from a
 * cleaned and shuffled pool, paired with random coin figures, and sorted together with the
 * player's real total. The row objects keep their identity; only their anchored positions change,
 * so the slot positions have to be remembered from before the first sort.
 */
#include "frontend/LeaderBoard.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "frontend/PlayerName.h"
#include "race/PlayerData.h"

namespace {

std::string Folded(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

tw::Text* NameLabel(const tw::Handle<tw::GameObject>& row) {
    tw::GameObject* o = row.get();
    tw::GameObject* label = o ? o->FindChild("Name") : nullptr;
    return label ? label->GetComponent<tw::Text>() : nullptr;
}

tw::Widget* RowWidget(const tw::Handle<tw::GameObject>& row) {
    tw::GameObject* o = row.get();
    return o ? o->GetComponent<tw::Widget>() : nullptr;
}

}  // namespace

std::vector<std::string> LeaderBoard::OpponentNames(const std::string& playerName) const {
    // The pool is scene data: a name listed twice, or the player's own, must not appear twice
    // on one board.
    std::vector<std::string> pool;
    // Names are compared in lower case, so "alex" and "Alex" count as one. The seeds bar "YOU" and
    // the player's own name.
    std::vector<std::string> seen = {Folded("YOU"), Folded(playerName)};
    for (const std::string& name : randomNames) {
        const std::string clean = PlayerName::Clean(name);
        if (clean.empty() || std::find(seen.begin(), seen.end(), Folded(clean)) != seen.end()) continue;
        seen.push_back(Folded(clean));
        pool.push_back(clean);
    }
    // OnEnable reads three names without checking, so a short pool is topped up. With one usable
    // name it gains "Racer 1" and "Racer 2", skipping any filler already taken.
    for (int n = 1; pool.size() < 3; ++n) {
        const std::string filler = "Racer " + std::to_string(n);
        if (std::find(seen.begin(), seen.end(), Folded(filler)) != seen.end()) continue;
        seen.push_back(Folded(filler));
        pool.push_back(filler);
    }
    const int size = static_cast<int>(pool.size());
    // Each slot swaps with itself or a later one, so the shuffle repeats no name and loses none.
    for (int i = 0; i < size; ++i)
        std::swap(pool[static_cast<size_t>(i)], pool[static_cast<size_t>(tw::Random::Range(i, size))]);
    return pool;
}

void LeaderBoard::OnEnable() {
    myCoins = PlayerData::TotalScore();
    const std::vector<tw::Handle<tw::GameObject>> rows = {P1, p2, p3, p4};
    // Taken once only: after a sort the rows stand in each other's slots, and reading them again
    // would mix up the order. A missing row still adds an entry, which keeps the indices in step
    // with the rows.
    if (originalPositions.size() != rows.size()) {
        originalPositions.clear();
        for (const auto& row : rows) {
            tw::Widget* w = RowWidget(row);
            originalPositions.push_back(w ? w->anchoredPosition : glm::vec2(0.0f));
        }
    }
    int drawn[3];
    for (int& value : drawn) value = tw::Random::Range(800, 1201);
    const std::string playerName = PlayerName::Stored();
    const std::vector<std::string> names = OpponentNames(playerName);
    const std::vector<tw::Handle<tw::Text>> coinTexts = {MyPlayer, Player2, Player3, PLayer4};
    if (tw::Text* mine = NameLabel(P1); mine && !playerName.empty()) mine->text = playerName;

    std::vector<PlayerEntry> board = {{"YOU", myCoins, P1, MyPlayer}};
    for (size_t k = 0; k < 3; ++k) {
        board.push_back({names[k], drawn[k], rows[k + 1], coinTexts[k + 1]});
        if (tw::Text* label = NameLabel(rows[k + 1])) label->text = names[k];
    }
    // The player is first going in, so a stable sort keeps them ahead of an equal score: 1000
    // against 1000, 1150 and 900 comes second.
    std::stable_sort(board.begin(), board.end(),
                     [](const PlayerEntry& a, const PlayerEntry& b) { return a.coins > b.coins; });
    for (size_t k = 0; k < board.size(); ++k) {
        if (tw::Widget* w = RowWidget(board[k].obj)) w->anchoredPosition = originalPositions[k];
        if (tw::Text* t = board[k].coinText.get()) t->text = std::to_string(board[k].coins);
    }
    entries_ = std::move(board);
}
