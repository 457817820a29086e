#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace tw {

// Named clips on an object (the scene content decides what they look like); play, stop, query.
class Animation : public Component {
  public:
    std::map<std::string, float> clips;  // name -> length in seconds
    std::string defaultClip;

    void Play(const std::string& name = {});
    void Stop();
    bool isPlaying() const { return !playing_.empty(); }
    bool IsPlaying(const std::string& name) const { return playing_ == name; }
    const std::string& current() const { return playing_; }
    float normalizedTime() const;

    void Update() override;

  private:
    std::string playing_;
    float elapsed_ = 0.0f;
};

// State-machine parameters that presentation reads (flags such as "OutOfTime").
class Animator : public Component {
  public:
    void SetBool(const std::string& name, bool value) { bools_[name] = value; }
    bool GetBool(const std::string& name) const {
        auto it = bools_.find(name);
        return it != bools_.end() && it->second;
    }
    void SetTrigger(const std::string& name) { triggers_.push_back(name); }
    std::vector<std::string> TakeTriggers() { return std::exchange(triggers_, {}); }

  private:
    std::map<std::string, bool> bools_;
    std::vector<std::string> triggers_;
};

}  // namespace tw
