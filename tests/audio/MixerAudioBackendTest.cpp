/*
 * Checks that clips keep correct time even when nothing can be heard. A silent clip goes through
 * AudioMixer directly, then the ClipSynth names go through MixerAudioBackend once without a device
 * and once with one. The backend takes clip names and returns integer handles, with 0 for a clip
 * it could not start. Stepping by Advance is tested only without a device, where it is what moves
 * the voices.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/Log.h"
#include "engine/MixerAudioBackend.h"
#include "engine/audio/ClipSynth.h"

namespace tw {
namespace {

TEST(AudioMixer, SilentClipKeepsTimeAndAddsNothing) {
    AudioMixer mixer;
    const auto silent = std::make_shared<const AudioClip>(AudioClip::Silent("quiet", AudioClip::kSampleRate));
    EXPECT_DOUBLE_EQ(silent->Length(), 1.0);
    const VoiceId once = mixer.Play(silent);
    const VoiceId loop = mixer.Play(silent, {.loop = true});
    ASSERT_NE(once, 0u);
    std::vector<float> out(size_t(30000) * AudioMixer::kChannels, 7.0f);
    mixer.Mix(out.data(), 30000);
    // ASSERT stops at the first wrong sample; EXPECT could report tens of thousands of them.
    for (float v : out) ASSERT_EQ(v, 0.0f);
    EXPECT_NEAR(mixer.Position(once), 30000.0 / AudioClip::kSampleRate, 1e-6);
    mixer.Mix(out.data(), 30000);  // past its one second
    EXPECT_FALSE(mixer.IsPlaying(once));
    ASSERT_TRUE(mixer.IsPlaying(loop));
    // The loop has moved 60000 frames in all, and one full pass of a second is taken off for the
    // wrap.
    EXPECT_NEAR(mixer.Position(loop), 60000.0 / AudioClip::kSampleRate - 1.0, 1e-6);
}

// Without a device nothing is ever heard, so a backend times its voices by the clips' lengths
// and never synthesises them; with one it plays the real samples.
TEST(MixerAudioBackend, ClipsKeepTheirNamesAndLengthsWithOrWithoutADevice) {
    for (const bool device : {false, true}) {
        SCOPED_TRACE(device ? "device" : "no device");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        MixerAudioBackend backend(device);
        ASSERT_EQ(backend.hasDevice(), device);
        for (const std::string& name : ClipSynth::Names()) {
            EXPECT_TRUE(backend.HasClip(name)) << name;
            // Make returns the real samples, so this ties the length the backend reports to what
            // would actually be played.
            EXPECT_FLOAT_EQ(backend.ClipLength(name), static_cast<float>(ClipSynth::Make(name)->Length()))
                << name;
        }
        EXPECT_FALSE(backend.HasClip("NoSuchClip"));
        EXPECT_EQ(backend.ClipLength("NoSuchClip"), 0.0f);

        const float pickup = backend.ClipLength("Pickup");
        const int once = backend.Play("Pickup", 1.0f, 1.0f, false);
        const int music = backend.Play("RaceMusic1", 1.0f, 1.0f, true);
        ASSERT_NE(once, 0);
        ASSERT_NE(music, 0);
        if (!device) {
            backend.Advance(pickup * 0.9f);
            EXPECT_TRUE(backend.IsPlaying(once));
            // The two steps add up to 1.1 clip lengths, so the one-shot ends during the second.
            backend.Advance(pickup * 0.2f);
            EXPECT_FALSE(backend.IsPlaying(once));
            backend.Advance(100.0f);
            EXPECT_TRUE(backend.IsPlaying(music));
        }
        // The capture starts just before the bad call, so the error it finds comes from this Play
        // and not from the earlier ones.
        LogCapture log;
        EXPECT_EQ(backend.Play("NoSuchClip", 1.0f, 1.0f, false), 0);
        EXPECT_TRUE(log.ContainsError("No audio clip named NoSuchClip"));
    }
}

}  // namespace
}  // namespace tw
