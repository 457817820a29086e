/*
 * Measures the synthesised clips as plain sample arrays: loudness, length, how they end, how they
 * loop and whether they come out the same each time. The suite builds the whole set once with
 * MakeAll and keeps it in a static map that the tests only read. The two name lists decide which
 * rules a clip has to meet, since music must fill its loop while effects must fade out; the engine
 * loop is checked by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/audio/ClipSynth.h"

namespace tw {
namespace {

// The names the game's components ask for; a misspelt one here is a silent game there.
const std::vector<std::string> kMusic = {"Main_menu_music", "RaceMusic1", "RaceMusic2",
                                         "RaceMusic3",      "RaceMusic4", "RaceMusic5"};
// These strings are lookup keys, so the spelling RaceFninish_Celebration has to stay the same as
// the one ClipSynth uses.
const std::vector<std::string> kEffects = {"ButtonClick", "RaceStartOld", "RaceFninish_Celebration",
                                           "Pickup",      "Warning",      "Explosion",
                                           "FuelPickup",  "TimePickup",   "Countdown"};

class ClipSynthTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        for (const auto& clip : ClipSynth::MakeAll()) clips_[clip->Name()] = clip;
    }
    static void TearDownTestSuite() { clips_.clear(); }
    // Unlike operator[], at() throws for an unknown name, so a wrong key cannot slip a null clip
    // into the map.
    static const AudioClip& Clip(const std::string& name) { return *clips_.at(name); }
    static std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
};
std::map<std::string, std::shared_ptr<const AudioClip>> ClipSynthTest::clips_;

// Covers the half-open range [from, to), and to must not exceed s.size(). An empty range returns 0
// instead of dividing by zero.
double Rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

TEST_F(ClipSynthTest, EveryNamedClipIsAudibleFiniteAndInRange) {
    std::vector<std::string> all = kMusic;
    all.insert(all.end(), kEffects.begin(), kEffects.end());
    all.push_back("EngineLoop");
    // Comparing the counts catches a clip that ClipSynth names but these lists lack; the loop
    // catches the reverse.
    EXPECT_EQ(ClipSynth::Names().size(), all.size());
    for (const std::string& name : all) {
        SCOPED_TRACE(name);
        ASSERT_EQ(clips_.count(name), 1u);
        const auto& s = Clip(name).Samples();
        // all_of is true for an empty range, so an empty clip has to be ruled out before the range
        // check means anything.
        ASSERT_FALSE(s.empty());
        EXPECT_TRUE(
            std::all_of(s.begin(), s.end(), [](float v) { return std::isfinite(v) && std::abs(v) <= 1.0f; }));
        EXPECT_GT(Rms(s, 0, s.size()), 0.02);
        // A player without a sound device times its clips by this count alone.
        EXPECT_EQ(ClipSynth::SampleCount(name), s.size());
    }
    EXPECT_EQ(ClipSynth::Make("NoSuchClip"), nullptr);
    EXPECT_EQ(ClipSynth::SampleCount("NoSuchClip"), 0u);
}

TEST_F(ClipSynthTest, RaceTunesAreDistinctLoopsOfTwentyToFortySeconds) {
    for (const std::string& name : kMusic) {
        SCOPED_TRACE(name);
        EXPECT_GE(Clip(name).Length(), 20.0);
        EXPECT_LE(Clip(name).Length(), 40.0);
        // Music fills its whole loop, the last second as much as the first.
        const auto& s = Clip(name).Samples();
        EXPECT_GT(Rms(s, s.size() - AudioClip::kSampleRate, s.size()), 0.03);
    }
    // Two tunes are different if their opening seconds do not line up.
    const size_t window = 4 * AudioClip::kSampleRate;
    for (size_t a = 0; a < kMusic.size(); ++a)
        for (size_t b = a + 1; b < kMusic.size(); ++b) {
            const auto& x = Clip(kMusic[a]).Samples();
            const auto& y = Clip(kMusic[b]).Samples();
            double dot = 0, xx = 0, yy = 0;
            for (size_t i = 0; i < window; ++i) {
                dot += double(x[i]) * y[i];
                xx += double(x[i]) * x[i];
                yy += double(y[i]) * y[i];
            }
            // This is the normalised correlation: 1 for the same waveform at any loudness, near 0
            // for unrelated ones. The absolute value makes an inverted copy count as the same
            // tune.
            EXPECT_LT(std::abs(dot) / std::sqrt(xx * yy), 0.5) << kMusic[a] << " vs " << kMusic[b];
        }
}

TEST_F(ClipSynthTest, OneShotsAreShortAndEndSilentSoTheyNeverClick) {
    for (const std::string& name : kEffects) {
        SCOPED_TRACE(name);
        const auto& s = Clip(name).Samples();
        EXPECT_LT(Clip(name).Length(), 4.0);
        EXPECT_LT(std::abs(s.back()), 1e-3f);
        // A waveform can pass through zero by chance on its last sample, so the last 44 samples
        // must be quiet as well.
        EXPECT_LT(Rms(s, s.size() - 44, s.size()), 0.02);
    }
}

TEST_F(ClipSynthTest, EngineLoopWrapsWithoutASeam) {
    const auto& s = Clip("EngineLoop").Samples();
    float largestStep = 0.0f;
    for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    // On wrapping, playback steps from the last sample to the first, and that step may be no
    // larger than the largest one inside the loop. The fixed limit that follows stops a harsh loop
    // from excusing an equally harsh seam.
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
    EXPECT_LT(std::abs(s.front() - s.back()), 0.05f);
}

TEST_F(ClipSynthTest, SameNameGivesTheSameSamples) {
    // The comparison is exact, so state carried over from one clip to the next while MakeAll runs
    // would show up as a difference from a single Make.
    EXPECT_EQ(ClipSynth::Make("RaceMusic3")->Samples(), Clip("RaceMusic3").Samples());
    EXPECT_EQ(ClipSynth::Make("Explosion")->Samples(), Clip("Explosion").Samples());
}

}  // namespace
}  // namespace tw
