#include "modes/Countdown.h"

#include <cmath>
#include <cstdio>

int Countdown::RoundHalfToEven(float value) {
    const float below = std::floor(value);
    const float fraction = value - below;
    int whole = static_cast<int>(below);
    if (fraction > 0.5f || (fraction == 0.5f && whole % 2 != 0)) ++whole;
    return whole;
}

std::string Countdown::Text(float secondsLeft) {
    // Whole seconds first, then minutes and seconds: 59.7 s is a minute, never "00 : 60".
    const int total = RoundHalfToEven(secondsLeft);
    const int minutes = total >= 0 ? total / 60 : -((59 - total) / 60);
    const int seconds = total - minutes * 60;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02d : %02d", minutes, seconds);
    return buffer;
}

bool Countdown::Tick(float& secondsLeft, float& shownWhole, float step, std::string& text) {
    // The text is worked out before the step, so the display shows the second just being left.
    const std::string before = Text(secondsLeft);
    secondsLeft -= step;
    // Truncation toward zero keeps 0 for the last second and for the frame that drops below 0,
    // so 00 : 00 never shows.
    const float whole = std::trunc(secondsLeft);
    if (whole == shownWhole) return false;
    shownWhole = whole;
    text = before;
    return true;
}
