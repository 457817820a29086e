#pragma once
#include <string>

// The exact texts of every stored key. Near-duplicates ("KartUnlocked"/"KartsUnlocked",
// "Valuee"/"Valuee1", "SoundCheck"/"SoundOn") are distinct keys with distinct uses.
namespace PrefKeys {
constexpr const char* TotalScore = "TotalScore";
constexpr const char* LevelsCompleted = "LevelsCompleted";
constexpr const char* KartSelected = "KartSelected";
constexpr const char* KartUnlocked = "KartUnlocked";
constexpr const char* KartsUnlocked = "KartsUnlocked";
constexpr const char* BestTime = "BestTime";
constexpr const char* RandomLevel = "RandomLevel";
constexpr const char* MultiplayerGamesPlayed = "MultiplayerGamesPlayed";
constexpr const char* MultiplayerGamesWon = "MultiplayerGamesWon";
constexpr const char* EnemiesEliminated = "EnemiesEliminated";
constexpr const char* Username = "Username";
constexpr const char* SelectedAvatar = "SelectedAvatar";
constexpr const char* Flags = "Flags";
constexpr const char* SoundOn = "SoundOn";
constexpr const char* SoundCheck = "SoundCheck";
constexpr const char* FirstLaunchDate = "FirstLaunchDate";
constexpr const char* Removeads = "Removeads";
constexpr const char* AdCountForRemoveAd = "AdCountForRemoveAd";
constexpr const char* Valuee = "Valuee";
constexpr const char* Valuee1 = "Valuee1";
}  // namespace PrefKeys

// The five properties every part of the game shares. Each call reads or writes the store at
// once; nothing is cached, so a value is never stale across scenes.
class PlayerData {
  public:
    PlayerData() = delete;

    static int TotalScore();  // coins
    static void SetTotalScore(int value);
    static int LevelsCompleted();  // highest level number won
    static void SetLevelsCompleted(int value);
    static int SoundCheck();  // pickup and warning sounds play while > 0
    static void SetSoundCheck(int value);
    static int KartSelected();
    static void SetKartSelected(int value);
    static std::string KartUnlocked();  // owned kart indices, each followed by ","
    static void SetKartUnlocked(const std::string& value);

    // Whole pieces are compared: "0,10," owns kart 10 but not kart 1.
    static bool IsKartOwned(int index);
    static void AddOwnedKart(int index);
    // Adds delta (negative to spend) to the coins, saturating at the 32-bit limits.
    static void AddCoins(int delta);

    // A stored index used to pick from a list of count entries: stored when it is inside the
    // list, else 0 with an error logged that names the key.
    static int SafeIndex(int stored, int count, const char* key);
    // The stored kart to race among count karts: SafeIndex of "KartSelected", and kart 0, with an
    // error logged, when the store names a kart that is not owned (the garage stores owned karts only).
    static int SelectedOwnedKart(int count);
};
