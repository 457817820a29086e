#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace tw {

// A named sound: mono float samples at the game's one sample rate.
class AudioClip {
  public:
    static constexpr int kSampleRate = 44100;

    AudioClip(std::string name, std::vector<float> samples)
        : name_(std::move(name)), samples_(std::move(samples)) {}

    const std::string& Name() const { return name_; }
    const std::vector<float>& Samples() const { return samples_; }
    size_t SampleCount() const { return samples_.size(); }
    double Length() const { return static_cast<double>(samples_.size()) / kSampleRate; }

  private:
    std::string name_;
    std::vector<float> samples_;
};

}  // namespace tw
