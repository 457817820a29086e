#pragma once
#include <string>

// The dashboard countdown shared by the time-out and knockout matches. The text shows the time from
// just before the frame's step, and is refreshed only when the whole seconds left change.
class Countdown {
  public:
    Countdown() = delete;

    // Nearest whole number; an exact half goes to the even neighbour (4.5 -> 4, 5.5 -> 6).
    static int RoundHalfToEven(float value);
    // "{0:00} : {1:00}": the time rounded to whole seconds, then split into minutes and seconds.
    static std::string Text(float secondsLeft);
    // One frame: lowers `secondsLeft` by `step`. Returns true, with the text to show in `text`,
    // when the truncated seconds left differ from `shownWhole`, which then takes the new value.
    static bool Tick(float& secondsLeft, float& shownWhole, float step, std::string& text);
};
