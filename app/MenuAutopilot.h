#pragma once
#include <string>
#include <vector>

// Plays the whole game through its menus as a player would: on the menu it presses Play, Next in
// the garage, Race, then the next open level; on the result panel it presses Next (Home after a
// lost race), and it closes full-screen ads. It keeps each race's report and stops after the asked number of
// races.
class MenuAutopilot {
  public:
    explicit MenuAutopilot(int races) : races_(races) {}

    // Looks at the live scene after a frame and presses at most one button.
    void AfterFrame();
    bool done() const { return static_cast<int>(reports_.size()) >= races_; }
    // One compact JSON report per race, in order.
    const std::vector<std::string>& reports() const { return reports_; }

    // Seconds between presses, so every screen is seen for a moment.
    static constexpr double kPause = 0.5;

  private:
    int races_;
    std::vector<std::string> reports_;
    int recordedLoad_ = -1;
    double nextPress_ = 0.0;
};
