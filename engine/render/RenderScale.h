#pragma once

namespace tw {

// What fraction of the window's width and height the 3D world is drawn at; the picture is then
// stretched over the window and the UI drawn on top at full size. Fixed, or automatic: lowered
// while frames stay over their time budget and raised again while there is room to spare.
class RenderScale {
  public:
    static constexpr float kLowest = 0.25f;
    static constexpr float kHighest = 1.0f;
    // The automatic mode goes no lower than this: below it the world turns to mush.
    static constexpr float kAutomaticLowest = 0.5f;
    // Frames averaged before the automatic mode may move the scale.
    static constexpr int kWindow = 30;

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
    bool automatic_ = false;
    float scale_ = 1.0f;
    double budgetMs_ = 1000.0 / 60.0;
    double sumMs_ = 0.0;
    int count_ = 0;
};

}  // namespace tw
