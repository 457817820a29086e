// A test driver that plays as a person at a keyboard does: only full left, full right or
// straight, gas and brake, deciding from what it saw a reaction time ago.
#pragma once
#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Input.h"
#include "vehicle/CarController.h"

namespace tw::testing {

class KeyboardDriver {
  public:
    explicit KeyboardDriver(std::vector<glm::vec2> road) : road_(std::move(road)) {
        for (size_t i = 0; i < road_.size(); ++i) {
            stations_.push_back(total_);
            total_ += glm::length(road_[(i + 1) % road_.size()] - road_[i]);
        }
    }

    // Looks at the kart now and presses the keys chosen from what it saw kReactionFrames ago.
    void Frame(const tw::CarController& car) {
        const glm::vec3 p = car.transform().position();
        seen_.push_back({{p.x, p.z}, glm::radians(car.transform().yawDegrees()), car.forwardSpeed()});
        if (seen_.size() <= kReactionFrames) return;
        const Seen s = seen_.front();
        seen_.pop_front();
        Decide(s, car);
    }

  private:
    static constexpr size_t kReactionFrames = 15;  // 0.25 s at 60 frames a second
    struct Seen {
        glm::vec2 at;
        float yaw;  // radians, 0 facing +z, growing towards +x
        float speed;
    };

    float Along(glm::vec2 p) const {
        float best = 1e30f, where = 0.0f;
        for (size_t i = 0; i < road_.size(); ++i) {
            const glm::vec2 a = road_[i], ab = road_[(i + 1) % road_.size()] - a;
            const float len2 = std::max(1e-6f, glm::dot(ab, ab));
            const float u = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
            const float d = glm::length(a + ab * u - p);
            if (d < best) best = d, where = stations_[i] + u * std::sqrt(len2);
        }
        return where;
    }
    glm::vec2 PointAt(float d) const {
        d = std::fmod(std::fmod(d, total_) + total_, total_);
        size_t i = std::upper_bound(stations_.begin(), stations_.end(), d) - stations_.begin() - 1;
        const glm::vec2 a = road_[i], b = road_[(i + 1) % road_.size()];
        const float len = std::max(1e-6f, glm::length(b - a));
        return a + (b - a) * ((d - stations_[i]) / len);
    }
    float HeadingAt(float d) const {
        const glm::vec2 dir = PointAt(d + 2.0f) - PointAt(d - 2.0f);
        return std::atan2(dir.x, dir.y);
    }

    void Decide(const Seen& s, const tw::CarController& car) {
        // A person allows for where the kart will have got to by the time the hands move.
        const glm::vec2 fwd{std::sin(s.yaw), std::cos(s.yaw)};
        const glm::vec2 at = s.at + fwd * std::max(0.0f, s.speed) * 0.25f;
        const float here = Along(at);
        const float v = std::max(0.0f, s.speed);

        const glm::vec2 target = PointAt(here + 7.0f + 0.8f * v);
        const glm::vec2 to = target - at;
        const float angle = std::remainder(std::atan2(to.x, to.y) - s.yaw, 2.0f * 3.14159265f);
        const float deadband = glm::radians(3.0f);
        tw::Input::FeedKey(tw::KeyCode::Right, angle > deadband);
        tw::Input::FeedKey(tw::KeyCode::Left, angle < -deadband);

        // The sharpest bend within braking distance sets the speed.
        const float horizon = v * v / (2.0f * 9.0f) + 15.0f;
        float safe = car.topSpeed();
        for (float ahead = 0.0f; ahead <= horizon; ahead += 2.0f) {
            const float turn = std::abs(
                std::remainder(HeadingAt(here + ahead + 6.0f) - HeadingAt(here + ahead - 6.0f), 6.2831853f));
            const float curvature = turn / 12.0f;
            if (curvature < 1e-3f) continue;
            const float corner = std::sqrt(11.0f / curvature);
            // Still this far to slow down in.
            const float reach = std::sqrt(corner * corner + 2.0f * 9.0f * std::max(0.0f, ahead - 4.0f));
            safe = std::min(safe, reach);
        }
        tw::Input::FeedKey(tw::KeyCode::Up, v < safe);
        tw::Input::FeedKey(tw::KeyCode::Space, v > safe + 1.5f);
    }

    std::vector<glm::vec2> road_;
    std::vector<float> stations_;
    float total_ = 0.0f;
    std::deque<Seen> seen_;
};

}  // namespace tw::testing
