#pragma once
#include <array>

namespace tw {

// What fraction of the window's width and height the 3D world is drawn at; the picture is then
// stretched over the window and the UI drawn on top at full size. Fixed, or automatic: lowered
// while the slow frames run over their time budget and raised again while even they have room to
// spare.
class RenderScale {
  public:
    static constexpr float kLowest = 0.25f;
    static constexpr float kHighest = 1.0f;
    // The automatic mode goes no lower than this: below it the world turns to mush.
    static constexpr float kAutomaticLowest = 0.5f;
    // Frames looked at together before the automatic mode may move the scale.
    static constexpr int kWindow = 30;
    // Of a window's frames, this many of the longest are left out: a scene loading and the first
    // drawing of it are no reason to draw the world at a lower resolution.
    static constexpr int kHitchesIgnored = 2;
    // The automatic mode lowers the scale when the slow end of a window (its longest frame after
    // the hitches) runs over this part of the budget, and raises it when that frame has this much
    // room. The gap between the two mostly keeps a step up from landing straight over the top;
    // where one does, the wait before the next try (below) keeps the scale from going up and down
    // every window.
    static constexpr double kLowerAbove = 0.85;
    static constexpr double kRaiseBelow = 0.75;
    // After the scale had to come down from a height, it tries that height again only after this
    // many windows with room to spare (and none over), twice as many each time it fails there
    // again.
    static constexpr int kRetryWindows = 4;
    static constexpr int kRetryWindowsMost = 32;

    // A fraction clamped into [kLowest, kHighest]; anything not a number is full size.
    static float Clamp(float scale);

    void SetFixed(float scale);
    // Starts from the automatic floor and climbs while frames have room to spare, aiming at frames
    // of `budgetMs`. Starting high instead would give the first windows of a race (half a second
    // or more on a slow GPU) frames two or three times too long, and a remade picture at every
    // step down.
    void SetAutomatic(double budgetMs = 1000.0 / 60.0);
    bool Automatic() const { return automatic_; }
    float Current() const { return scale_; }

    // What one frame cost: its busy time, from when work on it began (input, game logic) until
    // GL had drawn it, leaving out any wait for the display or to pace the frames. Ignored when
    // fixed; true when the scale changed.
    bool AddFrame(double ms);

  private:
    void Restart();

    bool automatic_ = false;
    float scale_ = 1.0f;
    double budgetMs_ = 1000.0 / 60.0;
    std::array<double, kWindow> frames_{};
    int count_ = 0;
    // The height the scale last had to come down from, and how long it waits to try it again.
    float failedAt_ = 2.0f;
    int retryWindows_ = kRetryWindows;
    int roomyWindows_ = 0;  // since the last step down
};

}  // namespace tw
