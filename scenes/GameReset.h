#pragma once

// Clears every process-wide piece of engine and game state: scenes, time, input, sound, the
// controllers' shared handles, race options and content caches, and closes the preference store.
// Between tests and benchmark runs, so each starts as a fresh process would.
void ResetGameProcess();
