#pragma once
#include "engine/Engine.h"

// The older name of the one reset: every file that owns process-wide state registers its own
// reset with the engine (TW_REGISTER_RESET), so this is Engine::Reset and nothing more.
inline void ResetGameProcess() {
    tw::Engine::Reset();
}
