#include "engine/render/RenderScale.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tw {
namespace {
// Steps of this size keep the offscreen picture from being remade for every small change.
constexpr float kStep = 0.05f;
// Coming down, the scale goes at most this many steps in one window: much of a frame's time
// (the game, the UI, the copy into the window) does not shrink with the world's resolution, and a
// sudden burst of slow frames should not throw away more of the picture than it must.
constexpr int kMostStepsDown = 2;

float Quantised(float scale) {
    return std::round(scale / kStep) * kStep;
}
}  // namespace

float RenderScale::Clamp(float scale) {
    if (!std::isfinite(scale)) return kHighest;
    return std::clamp(scale, kLowest, kHighest);
}

void RenderScale::Restart() {
    count_ = 0;
    failedAt_ = 2.0f;
    retryWindows_ = kRetryWindows;
    roomyWindows_ = 0;
}

void RenderScale::SetFixed(float scale) {
    automatic_ = false;
    scale_ = Clamp(scale);
    Restart();
}

void RenderScale::SetAutomatic(double budgetMs) {
    automatic_ = true;
    scale_ = kAutomaticLowest;
    budgetMs_ = std::isfinite(budgetMs) && budgetMs > 0.0 ? budgetMs : 1000.0 / 60.0;
    Restart();
}

bool RenderScale::AddFrame(double ms) {
    if (!automatic_ || !std::isfinite(ms) || ms < 0.0) return false;
    frames_[count_] = ms;
    if (++count_ < kWindow) return false;
    count_ = 0;
    // The slow end of the window: its longest frame once the hitches are left out.
    std::nth_element(frames_.begin(), frames_.begin() + kHitchesIgnored, frames_.end(), std::greater<>());
    const double slow = frames_[kHitchesIgnored];

    float next = scale_;
    if (slow > budgetMs_ * kLowerAbove) {
        // The fill work goes with the area drawn, so the side shrinks with the root of the excess,
        // aiming between the two limits, and always by at least a step.
        const double aim = budgetMs_ * (kLowerAbove + kRaiseBelow) / 2.0;
        const float wanted = scale_ * static_cast<float>(std::sqrt(aim / slow));
        next = std::clamp(Quantised(wanted), scale_ - kMostStepsDown * kStep, scale_ - kStep);
        roomyWindows_ = 0;
        if (scale_ > kAutomaticLowest + 1e-4f) {
            // Failing again at a height that failed before: wait longer before the next try.
            retryWindows_ =
                scale_ >= failedAt_ - 1e-4f ? std::min(retryWindows_ * 2, kRetryWindowsMost) : kRetryWindows;
            failedAt_ = scale_;
        }
    } else if (slow < budgetMs_ * kRaiseBelow) {
        ++roomyWindows_;
        // Climbing goes a step at a time, so it passes through the height that failed last.
        const bool retrying = std::abs(scale_ + kStep - failedAt_) < 1e-3f;
        if (!retrying || roomyWindows_ >= retryWindows_) {
            next = scale_ + kStep;
            roomyWindows_ = 0;
        }
    }
    next = std::clamp(Quantised(next), kAutomaticLowest, kHighest);
    if (std::abs(next - scale_) < 1e-4f) return false;
    scale_ = next;
    return true;
}

}  // namespace tw
