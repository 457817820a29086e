/*
 * Runs AudioMixer voices through both ways of moving time, Advance with elapsed seconds and Mix
 * with rendered frames, and checks that lifetimes, positions and output levels agree. The tests
 * play a synthetic tone, step the mixer, and then query the voice by the id that Play returned.
 * The last two tests set SDL_AUDIODRIVER before they call OpenDevice: one shows that a mixer
 * without a device still keeps time through Advance, the other that an open device takes over that
 * job.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/Log.h"
#include "engine/audio/AudioMixer.h"

namespace tw {
namespace {

// One second of a steady tone: easy to reason about lengths and loudness.
std::shared_ptr<const AudioClip> Tone(double seconds = 1.0) {
    std::vector<float> s(size_t(seconds * AudioClip::kSampleRate));
    // A step of 0.05 radians per sample makes a cycle of about 126 samples, so a 1024-frame buffer
    // holds about eight cycles and its peak comes very close to the amplitude, 0.5.
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(float(i) * 0.05f);
    return std::make_shared<const AudioClip>("tone", std::move(s));
}

// Samples are interleaved stereo, so channel 0 reads the even indices and channel 1 the odd ones;
// a negative channel takes both. An empty buffer gives 0.
float Peak(const std::vector<float>& buffer, int channel = -1) {
    float peak = 0.0f;
    for (size_t i = 0; i < buffer.size(); ++i)
        if (channel < 0 || int(i % 2) == channel) peak = std::max(peak, std::abs(buffer[i]));
    return peak;
}

// Mixing also moves the voices on by the given number of frames, so a call made just to measure
// loudness still uses up some of a clip.
std::vector<float> Mixed(AudioMixer& mixer, int frames = 1024) {
    // The filler of 7 is far above any expected level, so a sample that Mix left untouched or
    // merely added to would show up in the peak.
    std::vector<float> out(size_t(frames) * AudioMixer::kChannels, 7.0f);
    mixer.Mix(out.data(), frames);
    return out;
}

TEST(AudioMixer, OneShotEndsAfterItsLengthAtItsPitch) {
    struct Case {
        float pitch;
        double seconds;
        bool playing;
    };
    // A one-second clip lasts 1 / pitch seconds, so at pitch 2 it ends at 0.5: still playing at
    // 0.45, gone at 0.51. The last step is cut to what remains, so the steps add up to the case's
    // seconds.
    for (const Case& c : {Case{1.0f, 0.9, true}, Case{1.0f, 1.01, false}, Case{2.0f, 0.45, true},
                          Case{2.0f, 0.51, false}, Case{0.5f, 1.9, true}, Case{0.5f, 2.01, false}}) {
        AudioMixer mixer;
        const VoiceId id = mixer.Play(Tone(), {.pitch = c.pitch});
        ASSERT_NE(id, 0u);
        // Frame-sized steps, as the game loop calls it.
        for (double t = 0.0; t + 1e-9 < c.seconds; t += 1.0 / 60.0)
            mixer.Advance(std::min(1.0 / 60.0, c.seconds - t));
        EXPECT_EQ(mixer.IsPlaying(id), c.playing) << "pitch " << c.pitch << " after " << c.seconds << " s";
    }
}

TEST(AudioMixer, LoopKeepsPlayingAndWrapsItsPosition) {
    AudioMixer mixer;
    const VoiceId id = mixer.Play(Tone(), {.loop = true});
    mixer.Advance(10.25);
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_NEAR(mixer.Position(id), 0.25, 1e-6);
    // Turning the loop off lets the current pass finish.
    mixer.SetLoop(id, false);
    // The position was 0.25, and 0.8 more makes 1.05, just past the end of the clip.
    mixer.Advance(0.8);
    EXPECT_FALSE(mixer.IsPlaying(id));
}

TEST(AudioMixer, MixingMovesVoicesExactlyAsAdvanceDoes) {
    AudioMixer mixed, advanced;
    const auto clip = Tone();
    const VoiceId a = mixed.Play(clip, {.pitch = 1.5f});
    const VoiceId b = advanced.Play(clip, {.pitch = 1.5f});
    Mixed(mixed, 10000);
    advanced.Advance(10000.0 / AudioClip::kSampleRate);
    EXPECT_NEAR(mixed.Position(a), advanced.Position(b), 1e-6);
    // At pitch 1.5 the two calls use 15000 and then 30000 clip samples. The test relies on that
    // total of 45000 being more than the clip's one second.
    Mixed(mixed, 20000);
    EXPECT_FALSE(mixed.IsPlaying(a));
}

TEST(AudioMixer, PauseFreezesProgressAndSilencesOutput) {
    AudioMixer mixer;
    const VoiceId id = mixer.Play(Tone());
    mixer.Advance(0.5);
    mixer.SetPaused(true);
    // Five seconds would end this clip several times over, so the voice survives only if Advance
    // does nothing while paused.
    mixer.Advance(5.0);
    EXPECT_EQ(Peak(Mixed(mixer)), 0.0f);
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_NEAR(mixer.Position(id), 0.5, 1e-6);
    mixer.SetPaused(false);
    EXPECT_GT(Peak(Mixed(mixer)), 0.1f);
    mixer.Advance(0.6);
    EXPECT_FALSE(mixer.IsPlaying(id));
}

TEST(AudioMixer, VolumesAndPanShapeTheMixedBuffer) {
    AudioMixer mixer;
    const VoiceId id = mixer.Play(Tone(10.0), {.loop = true});
    EXPECT_NEAR(Peak(Mixed(mixer)), 0.5f, 0.01f);

    mixer.SetMasterVolume(0.0f);
    EXPECT_EQ(Peak(Mixed(mixer)), 0.0f);
    EXPECT_TRUE(mixer.IsPlaying(id));

    mixer.SetMasterVolume(1.0f);
    mixer.SetVolume(id, 0.5f);
    EXPECT_NEAR(Peak(Mixed(mixer)), 0.25f, 0.01f);

    mixer.SetVolume(id, 1.0f);
    mixer.SetPan(id, -1.0f);
    const auto left = Mixed(mixer);
    EXPECT_GT(Peak(left, 0), 0.4f);
    EXPECT_EQ(Peak(left, 1), 0.0f);

    // Nonsense values keep the previous setting rather than poisoning the mix.
    mixer.SetPan(id, 0.0f);
    mixer.SetVolume(id, NAN);
    mixer.SetMasterVolume(NAN);
    const auto out = Mixed(mixer);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return std::isfinite(v); }));
    // A peak of 0.5 needs voice volume and master volume both still at 1, so it shows that neither
    // NAN was stored.
    EXPECT_NEAR(Peak(out), 0.5f, 0.01f);

    // Several loud voices are clamped, not wrapped.
    for (int i = 0; i < 6; ++i) mixer.Play(Tone(), {.volume = 4.0f});
    // Each added voice peaks at 0.5 * 4 = 2 and the six start together, so their plain sum would
    // reach about 12.
    EXPECT_LE(Peak(Mixed(mixer)), 1.0f);
}

TEST(AudioMixer, VoiceLimitCutsTheOldestOneShotButKeepsLoops) {
    AudioMixer mixer;
    const VoiceId music = mixer.Play(Tone(), {.loop = true});
    const VoiceId first = mixer.Play(Tone());
    VoiceId last = 0;
    // The loop and the first one-shot already hold two places, so this many more plays overflow
    // the limit by two, and the oldest one-shots make room.
    for (int i = 0; i < AudioMixer::kMaxVoices; ++i) last = mixer.Play(Tone());
    EXPECT_EQ(mixer.VoiceCount(), AudioMixer::kMaxVoices);
    EXPECT_TRUE(mixer.IsPlaying(music));
    EXPECT_FALSE(mixer.IsPlaying(first));
    EXPECT_TRUE(mixer.IsPlaying(last));
    mixer.Stop(last);
    EXPECT_FALSE(mixer.IsPlaying(last));
    // Id 0 means that no voice was started, which is the answer for a null clip and for one
    // without samples.
    EXPECT_EQ(mixer.Play(nullptr), 0u);
    EXPECT_EQ(mixer.Play(std::make_shared<const AudioClip>("empty", std::vector<float>{})), 0u);
    mixer.StopAll();
    EXPECT_EQ(mixer.VoiceCount(), 0);
}

TEST(AudioDevice, MissingDeviceLogsOneErrorAndRunsSilent) {
    // The variable stays set for the rest of the process, so a test that opens a device has to set
    // its own value first.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    AudioMixer mixer;
    EXPECT_FALSE(mixer.OpenDevice());
    EXPECT_FALSE(mixer.HasDevice());
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.ContainsError("running silent"));
    const VoiceId id = mixer.Play(Tone(0.1));
    mixer.Advance(0.2);
    EXPECT_FALSE(mixer.IsPlaying(id));
}

TEST(AudioDevice, DeviceClockEndsOneShotsAndAdvanceLeavesThemAlone) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioMixer mixer;
    ASSERT_TRUE(mixer.OpenDevice());
    const VoiceId loop = mixer.Play(Tone(), {.loop = true});
    mixer.Advance(0.25);
    // Only the device moves voices now; Advance must not move them a second time.
    EXPECT_LT(mixer.Position(loop), 0.25);
    // The wait is limited to 400 steps of 10 ms, about four seconds for a clip of 0.05 s, so a
    // device clock that stands still fails the test instead of hanging it.
    const VoiceId id = mixer.Play(Tone(0.05));
    for (int i = 0; i < 400 && mixer.IsPlaying(id); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(mixer.IsPlaying(id));
    EXPECT_TRUE(mixer.IsPlaying(loop));
    mixer.CloseDevice();
    EXPECT_FALSE(mixer.HasDevice());
}

}  // namespace
}  // namespace tw
