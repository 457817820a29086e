// What the renderer would draw for a picture name, for tests whose files also see the UI's widget
// types (the picture and the image widget share a short name, so they live apart).
#pragma once
#include <string>

namespace drawn {
// True when the name gives a picture of its own, not a plain panel in the widget's colour.
bool IsPicture(const std::string& name);
// The picture's pixels, to tell two pictures apart; empty for a panel.
std::string Pixels(const std::string& name);
}  // namespace drawn
