// Shared start of every benchmark run: a process as fresh as a new one, a fixed random start,
// content from the source tree and the computer driving the player's kart.
#pragma once
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "race/RaceOptions.h"

inline constexpr const char* kContent = TW_SOURCE_DIR "/content";

inline void FreshProcess() {
    tw::Engine::Reset();
    tw::Random::InitState(1);
    tw::Log::SetEchoToStderr(false);
    RaceOptions::contentDir = kContent;
    RaceOptions::autoplay = true;
}
