// A driver that plays as a person at a keyboard does: only full left, full right or straight, gas
// and brake, deciding from what it saw a reaction time ago. It must get round every racing track
// about as quickly as the computer's own driving.
#include <cmath>
#include <cstdio>
#include <deque>

#include "engine/Input.h"
#include "engine/Time.h"
#include "race/PlayerData.h"
#include "tests/race/RaceTestSupport.h"
#include "tracking/CarStats.h"
#include "tracking/CheckPointTriggered.h"
#include "vehicle/CarController.h"
#include "vehicle/KartRescue.h"

namespace {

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

class KeyboardPlay : public ::testing::Test {
  protected:
    void SetUp() override { ResetRaceProcess(); }
    void TearDown() override { tw::Engine::Reset(); }

    struct Run {
        bool finished = false;
        float seconds = 0.0f;  // from the green light to the line
        int rescues = 0;
    };

    static Run Race(int level, bool keyboard) {
        ResetRaceProcess();
        RaceOptions::autoplay = !keyboard;
        // One lap tells as much as several.
        RaceContent::Shared()->gameData->levelSelectionData.at(static_cast<size_t>(level - 1)).totalLaps = 1;
        GameManager& gm = LoadRace(level);
        const LevelSelectionData* data = gm.level();
        const auto track = RaceContent::Shared()->track(data->country);
        KeyboardDriver driver(track->centerLine);
        tw::HeadlessRunner runner;
        runner.StepFrame();
        tw::CarController* car = gm.GetCurrentKart();
        const auto* stats = car->GetComponent<CarStats>();
        const int limit = 60 * 60 * 12;
        for (int frame = 0; frame < limit && !stats->statusRaceCompleted && !RaceReport::RaceOver();
             ++frame) {
            if (keyboard && car->canControl) driver.Frame(*car);
            runner.StepFrame();
        }
        tw::Input::ReleaseAll();
        Run run;
        run.finished = stats->statusRaceCompleted;
        run.seconds = static_cast<float>(stats->totalTimeTaken) - 7.0f;
        run.rescues = car->GetComponent<tw::KartRescue>()->rescues();
        return run;
    }
};

// One racing level per track, each the track's first level of a plain race.
TEST_F(KeyboardPlay, EveryTrackIsFinishedWithKeysNearlyAsFastAsTheAutopilot) {
    const int levels[] = {1, 3, 6, 9, 12, 15, 18};
    int rescuedTracks = 0;
    for (int level : levels) {
        const Run autopilot = Race(level, false);
        const Run keys = Race(level, true);
        std::printf("level %2d: autopilot %5.0f s, keyboard %5.0f s (%.2fx), rescues %d\n", level,
                    autopilot.seconds, keys.seconds, keys.seconds / std::max(1.0f, autopilot.seconds),
                    keys.rescues);
        ASSERT_TRUE(autopilot.finished) << "level " << level;
        EXPECT_TRUE(keys.finished) << "level " << level;
        EXPECT_LE(keys.seconds, autopilot.seconds * 1.3f) << "level " << level;
        if (keys.rescues > 0) ++rescuedTracks;
    }
    EXPECT_LE(rescuedTracks * 2, static_cast<int>(std::size(levels)) - 1) << "most tracks need no rescue";
}

}  // namespace
