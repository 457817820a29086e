#pragma once
#include <nlohmann/json.hpp>

// A summary of the race in the live race scene, for automated runs.
class RaceReport {
  public:
    RaceReport() = delete;

    // The result panel or the fail panel has shown in the live race scene.
    static bool RaceOver();
    // {level, country, matchType, laps, result ("win"/"lose"), place, coins,
    //  karts: [{name, place, laps, checkpoint, finished, finishTime, eliminated, eliminatedAt}]},
    //  karts by place; eliminatedAt is the game time in seconds of a knockout or battle elimination.
    // Without a live race scene, the last report built while one was live.
    static nlohmann::json Build();
    static void Reset();
};
