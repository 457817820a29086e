#pragma once

// The race scene's state. Values are stored by their number, so the order is fixed.
enum class GameState { Starter = 0, GamePlay = 1, GameWin = 2, GamePause = 3, GameLose = 4 };
