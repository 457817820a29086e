#pragma once
#include <string>

#include <nlohmann/json.hpp>

// What the screen shows, for tests and automation: the active scene, its active panels (the
// active objects right under a canvas), every shown text, and the buttons that can be pressed.
class UiDump {
  public:
    static nlohmann::json Describe();
    static bool Write(const std::string& path);
};
