#include "engine/render/RenderScale.h"

#include <algorithm>
#include <cmath>

namespace tw {
namespace {
// Steps of this size keep the offscreen picture from being remade for every small change.
constexpr float kStep = 0.05f;

float Quantised(float scale) {
    return std::round(scale / kStep) * kStep;
}
}  // namespace

float RenderScale::Clamp(float scale) {
    if (!std::isfinite(scale)) return kHighest;
    return std::clamp(scale, kLowest, kHighest);
}

void RenderScale::SetFixed(float scale) {
    automatic_ = false;
    scale_ = Clamp(scale);
    sumMs_ = 0.0;
    count_ = 0;
}

void RenderScale::SetAutomatic(double budgetMs) {
    automatic_ = true;
    scale_ = kAutomaticLowest;
    budgetMs_ = std::isfinite(budgetMs) && budgetMs > 0.0 ? budgetMs : 1000.0 / 60.0;
    sumMs_ = 0.0;
    count_ = 0;
}

bool RenderScale::AddFrame(double ms) {
    if (!automatic_ || !std::isfinite(ms) || ms < 0.0) return false;
    // One long hitch (a scene loading) must not drag a whole window of frames down with it.
    sumMs_ += std::min(ms, budgetMs_ * 4.0);
    if (++count_ < kWindow) return false;
    const double mean = sumMs_ / count_;
    sumMs_ = 0.0;
    count_ = 0;
    float next = scale_;
    if (mean > budgetMs_ * 1.1) {
        // The fill work goes with the area drawn, so the side shrinks with the root of the excess,
        // and always by at least a step.
        const float wanted = scale_ * static_cast<float>(std::sqrt(budgetMs_ / mean));
        next = std::min(Quantised(wanted), scale_ - kStep);
    } else if (mean < budgetMs_ * 0.75) {
        next = scale_ + kStep;
    }
    next = std::clamp(Quantised(next), kAutomaticLowest, kHighest);
    if (std::abs(next - scale_) < 1e-4f) return false;
    scale_ = next;
    return true;
}

}  // namespace tw
