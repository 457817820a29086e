#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace tw {

// A named sound: mono float samples at the game's one sample rate. A silent clip has a length
// and no samples: what a mixer without a device plays, where only the timing matters.
class AudioClip {
  public:
    static constexpr int kSampleRate = 44100;

    AudioClip(std::string name, std::vector<float> samples)
        : name_(std::move(name)), samples_(std::move(samples)), count_(samples_.size()) {}
    static AudioClip Silent(std::string name, size_t sampleCount) {
        AudioClip clip(std::move(name), {});
        clip.count_ = sampleCount;
        return clip;
    }

    const std::string& Name() const { return name_; }
    // Empty for a silent clip.
    const std::vector<float>& Samples() const { return samples_; }
    size_t SampleCount() const { return count_; }
    double Length() const { return static_cast<double>(count_) / kSampleRate; }

  private:
    std::string name_;
    std::vector<float> samples_;
    size_t count_;
};

}  // namespace tw
