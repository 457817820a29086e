/*
 * Renders music and sound effects to mono float buffers by arithmetic, looked up by clip name in
 * one static table of recipes. Each recipe pairs a function that makes the samples with a flag for
 * looping and a length known beforehand. Songs go through Phrase for melody, AddNote for pitched
 * voices and AddHit for drums, all adding into one buffer whose end wraps to its start. Random
 * choices come from a seeded generator passed by reference, so the order of draws is part of each
 * sound. Loops set their own level, while one-shots are levelled and faded in Make.
 */
#include "engine/audio/ClipSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

namespace tw {
namespace {

constexpr float kRate = static_cast<float>(AudioClip::kSampleRate);
constexpr float kTwoPi = 6.28318530718f;
using Samples = std::vector<float>;

// A fixed generator per clip, so the same name always sounds the same.
class Noise {
  public:
    // Zero would be a fixed point of the shifts and xors in Bits and give zero for ever, so it
    // becomes 1. From a nonzero state the sequence never reaches zero.
    explicit Noise(uint32_t state) : state_(state ? state : 1u) {}
    uint32_t Bits() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Scales 32 random bits to the range -1 to 1, the swing of a full-scale wave.
    float Next() { return static_cast<float>(Bits()) * (2.0f / 4294967296.0f) - 1.0f; }
    // Gives 0 to n - 1, and n must be positive because it is the divisor.
    int Below(int n) { return static_cast<int>(Bits() % static_cast<uint32_t>(n)); }
    // Compares in steps of one ten-thousandth: p = 0.12 is true for remainders 0 to 1199. It uses
    // up one draw whatever the answer.
    bool Chance(float p) { return static_cast<float>(Bits() % 10000u) < p * 10000.0f; }

  private:
    uint32_t state_;
};

enum class Wave { Square, Triangle, Saw, Sine };

// Attack, decay and release are in seconds, but sustain is a level relative to the attack's peak
// of 1. Release comes after the note's duration, so a note sounds for duration + release.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f;
    float release = 0.05f;
};

// Note 69 is 440 Hz and every 12 notes double it, so 81 gives 880 Hz. The float argument lets
// callers shift by plain addition.
float MidiToHz(float note) {
    return 440.0f * std::exp2((note - 69.0f) / 12.0f);
}

// Rounds to the nearest sample and turns negative times into 0. Buffer sizes and SampleCount both
// go through here, which keeps the promised and the real lengths equal.
size_t Count(float seconds) {
    return static_cast<size_t>(std::max(0.0f, seconds) * kRate + 0.5f);
}

// Adds one note of `wave` to `out`. With `wrap` the tail continues at the start, which is
// what makes the music loop without a seam.
void AddNote(Samples& out, float start, float duration, float hz, Wave wave, float amp, const Envelope& env,
             float duty = 0.5f, bool wrap = true) {
    // An empty buffer must leave here, since the next steps take a remainder by its size.
    if (out.empty()) return;
    const size_t n = out.size();
    size_t index = Count(start) % n;
    // The remainder above has already folded a late start back into the buffer, so without wrap
    // such a note has to be dropped here.
    if (!wrap && Count(start) >= n) return;
    // A short note cuts its attack first, then its decay, and holds for what is left. With
    // duration 0.01, attack 0.001 and decay 0.02, the decay shrinks to 0.009 and the hold to 0,
    // yet the level still reaches sustain, only faster.
    const float attack = std::min(env.attack, duration);
    const float decay = std::min(env.decay, std::max(duration - attack, 0.0f));
    const float hold = std::max(duration - attack - decay, 0.0f);
    // Linear segments: (length, level at the end).
    const std::array<std::pair<size_t, float>, 4> segments{{{Count(attack), 1.0f},
                                                            {Count(decay), env.sustain},
                                                            {Count(hold), env.sustain},
                                                            {Count(env.release), 0.0f}}};
    const float step = hz / kRate;
    float phase = 0.0f;
    float level = 0.0f;
    for (const auto& [length, target] : segments) {
        // A segment of no samples jumps straight to its end level, which also avoids dividing by
        // zero for the slope.
        if (length == 0) {
            level = target;
            continue;
        }
        const float slope = (target - level) / static_cast<float>(length);
        for (size_t i = 0; i < length; ++i) {
            float v;
            switch (wave) {
                case Wave::Square:
                    v = phase < duty ? 1.0f : -1.0f;
                    break;
                case Wave::Triangle:
                    v = 4.0f * std::abs(phase - 0.5f) - 1.0f;
                    break;
                case Wave::Saw:
                    v = 2.0f * phase - 1.0f;
                    break;
                default:
                    v = std::sin(kTwoPi * phase);
                    break;
            }
            out[index] += amp * level * v;
            level += slope;
            phase += step;
            // One subtraction is enough only while the step is below 1, that is, while hz is below
            // the sample rate. Keeping phase within one cycle also preserves float precision on
            // long notes.
            if (phase >= 1.0f) phase -= 1.0f;
            if (++index == n) {
                if (!wrap) return;
                index = 0;
            }
        }
        // Sets the exact end level, so rounding from the repeated slope additions does not carry
        // into the next segment.
        level = target;
    }
}

// Mixes a prepared sound into `out` at `start` seconds, wrapping past the end.
void AddHit(Samples& out, const Samples& hit, float start, float gain) {
    // As in AddNote, an empty buffer would make the remainder below divide by zero. Unlike AddNote
    // there is no way to switch wrapping off, so a one-shot must be long enough for its hits.
    if (out.empty()) return;
    const size_t n = out.size();
    size_t index = Count(start) % n;
    for (float s : hit) {
        out[index] += s * gain;
        if (++index == n) index = 0;
    }
}

// Scales the buffer so its largest absolute sample equals `peak`, raising quiet sounds as well as
// lowering loud ones. Near-silence is left alone, as the division would blow it up, and so is a
// buffer with an infinite peak.
void Normalise(Samples& s, float peak) {
    float loudest = 0.0f;
    for (float v : s) loudest = std::max(loudest, std::abs(v));
    if (loudest <= 1e-9f || !std::isfinite(loudest)) return;
    const float k = peak / loudest;
    for (float& v : s) v *= k;
}

// The last few milliseconds of a one-shot fade to nothing so it never ends on a click.
void FadeTail(Samples& s, float seconds = 0.004f) {
    // Limited to the buffer's length, so a very short sound fades throughout. An empty one gives n
    // = 0 and the loop, with its division, never runs.
    const size_t n = std::min(s.size(), Count(seconds));
    // Walks backwards from the end: i = 0 multiplies the last sample by 0, and the factor climbs
    // to (n - 1) / n at the start of the fade.
    for (size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

// --- drums, rendered once per tune and mixed in like samples -----------------------------

Samples Kick() {
    Samples s(Count(0.22f));
    float phase = 0.0f, amp = 1.0f;
    // The per-sample factor for a decay of e^-14 per second. Multiplying by it each sample
    // replaces an exp call, and over 0.22 s the level falls to about 0.05.
    const float fall = std::exp(-14.0f / kRate);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Adds frequency / rate each sample, so the pitch can slide from 155 Hz towards 45 Hz
        // without a jump in the wave. Putting a changing frequency straight into sin(f * t) would
        // bend the pitch differently.
        phase += (45.0f + 110.0f * std::exp(-t * 30.0f)) / kRate;
        s[i] = std::sin(kTwoPi * phase) * amp;
        amp *= fall;
    }
    return s;
}

// Mixes noise with a 190 Hz triangle under one decay. It takes one draw per sample from the
// caller's generator, so changing the length also changes whatever is drawn afterwards.
Samples Snare(Noise& noise) {
    Samples s(Count(0.18f));
    float amp = 1.0f, tone = 0.0f;
    const float fall = std::exp(-22.0f / kRate);
    for (size_t i = 0; i < s.size(); ++i) {
        tone += 190.0f / kRate;
        if (tone >= 1.0f) tone -= 1.0f;
        s[i] = (0.7f * noise.Next() + 0.5f * (4.0f * std::abs(tone - 0.5f) - 1.0f)) * amp;
        amp *= fall;
    }
    return s;
}

// `rate` is the decay speed per second, not a sample rate. The same code serves for a short hat
// (0.05 s at 80) and a long crash (0.9 s at 4.5), both of which end near e^-4, about 0.02 of their
// start.
Samples Hat(Noise& noise, float seconds, float rate) {
    Samples s(Count(seconds));
    float amp = 1.0f, previous = 0.0f;
    const float fall = std::exp(-rate / kRate);
    for (float& v : s) {
        const float x = noise.Next();
        v = (x - previous) * 0.5f * amp;  // a difference keeps only the hiss
        previous = x;
        amp *= fall;
    }
    return s;
}

// --- music ---------------------------------------------------------------------------------

using Scale = std::array<int, 7>;
// Each scale lists the semitones above the tonic for degrees 0 to 6. DegreeToMidi adds the
// octaves, so entries stay below 12.
constexpr Scale kMajor{0, 2, 4, 5, 7, 9, 11};
constexpr Scale kMinor{0, 2, 3, 5, 7, 8, 10};
constexpr Scale kDorian{0, 2, 3, 5, 7, 9, 10};
constexpr Scale kMixolydian{0, 2, 4, 5, 7, 9, 10};
constexpr Scale kHarmonicMinor{0, 2, 3, 5, 7, 8, 11};

// Recipes fills these by position, so the order of the fields matters. bpm must not be zero, and
// bars should be a multiple of four: melody and bass are laid out in four-bar sections while the
// drums run over every bar.
struct Tune {
    int bpm;
    int root;  // MIDI note of the key's tonic around the lead's register
    Scale scale;
    // Degrees count from 0, so {0, 5, 3, 4} means the chords on the first, sixth, fourth and fifth
    // notes of the scale.
    std::array<int, 4> progression;  // scale degree of each bar's chord
    Wave lead;
    float leadDuty;
    Wave bass;
    int bassStyle;
    int drumStyle;
    bool arpeggio;
    uint32_t seed;
    int bars = 16;
};

float DegreeToMidi(const Tune& tune, int degree) {
    // Rounds the octave down for negative degrees too, where plain division would round towards
    // zero and give a negative index. Degree -1 gives octave -1 and within 6: with root 65 in
    // major that is 65 - 12 + 11 = 64.
    const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    const int within = degree - octave * 7;
    return static_cast<float>(tune.root + 12 * octave + tune.scale[static_cast<size_t>(within)]);
}

struct MelodyNote {
    int step;    // eighth notes from the phrase start
    int length;  // in eighths
    int degree;
};

// A four-bar phrase over the chords `chords`: chord tones on the beat, steps between.
std::vector<MelodyNote> Phrase(Noise& rng, const std::array<int, 4>& chords, int lift) {
    std::vector<MelodyNote> notes;
    // Starts seven degrees, one octave, above the first chord's root. `lift` moves the start, the
    // chord targets and the permitted range together.
    int degree = chords[0] + 7 + lift;
    for (int step = 0; step < 32;) {
        const int bar = step / 8;
        const bool onBeat = step % 2 == 0;
        // From step 30 on a rest is not allowed and the note is held to step 32. Other notes last
        // at most two steps, so the walk always lands on 30 or 31 and each phrase ends with a
        // sounding note.
        const bool last = step >= 30;
        if (!last && rng.Chance(onBeat ? 0.12f : 0.3f)) {
            ++step;
            continue;
        }
        if (onBeat) {
            // With lift 2 the offsets 0, 2 and 4 below become 2, 4 and 6 scale steps above the
            // chord root, so the B section leans on higher notes of each chord.
            const int chordRoot = chords[static_cast<size_t>(bar)] + 7 + lift;
            int best = degree, bestDistance = 99;
            for (int octave = -7; octave <= 7; octave += 7) {
                for (int tone : {0, 2, 4}) {
                    const int candidate = chordRoot + tone + octave;
                    // Prefers the chord tone nearest the previous note, but adds 0 to 2 at random
                    // so that close candidates can win. It draws for all nine candidates,
                    // whichever is chosen.
                    const int distance = std::abs(candidate - degree) + rng.Below(3);
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = candidate;
                    }
                }
            }
            degree = best;
        } else {
            // Moves by one degree are listed twice, so they come up in four draws of seven. The
            // count passed to Below must match the number of entries.
            static constexpr int kMoves[] = {-2, -1, -1, 1, 1, 2, 0};
            degree += kMoves[rng.Below(7)];
        }
        // Keeps the line within 12 degrees. This comes after the choice of tone, so at the edges a
        // beat may land on a note outside the chord.
        degree = std::clamp(degree, 3 + lift, 14 + lift);
        const int length = last ? 32 - step : (rng.Chance(0.3f) ? 2 : 1);
        notes.push_back({step, length, degree});
        step += length;
    }
    return notes;
}

// At 150 bpm a beat is 0.4 s, so 16 bars of four beats last 25.6 s. Music sizes its buffer from
// this and Song publishes it, so the two lengths agree.
float TuneSeconds(const Tune& tune) {
    const float beat = 60.0f / static_cast<float>(tune.bpm);
    return beat * 4.0f * static_cast<float>(tune.bars);
}

Samples Music(const Tune& tune) {
    const float beat = 60.0f / static_cast<float>(tune.bpm);
    const float eighth = beat * 0.5f;
    const float sixteenth = beat * 0.25f;
    const float barLength = beat * 4.0f;
    Samples out(Count(TuneSeconds(tune)));
    // One generator feeds the three phrases, then the snare, hat and crash. Adding, removing or
    // reordering a draw changes everything after it in the tune.
    Noise rng(tune.seed);

    const std::array<int, 4> chordsA = tune.progression;
    const std::array<int, 4> chordsB{tune.progression[2], tune.progression[3], tune.progression[0],
                                     tune.progression[1]};
    // Section form A A' B A keeps a tune recognisable over a 20-40 second loop.
    const auto phraseA = Phrase(rng, chordsA, 0);
    // A' keeps the first three bars of A (steps 0 to 23) and takes its fourth from a freshly drawn
    // phrase over the same chords, giving the repeat a different ending.
    auto phraseA2 = phraseA;
    std::erase_if(phraseA2, [](const MelodyNote& n) { return n.step >= 24; });
    for (const MelodyNote& n : Phrase(rng, chordsA, 0))
        if (n.step >= 24) phraseA2.push_back(n);
    const auto phraseB = Phrase(rng, chordsB, 2);

    const Envelope leadEnv{0.005f, 0.08f, 0.6f, 0.04f};
    const Envelope bassEnv{0.003f, 0.1f, 0.7f, 0.03f};
    const Envelope arpEnv{0.002f, 0.04f, 0.35f, 0.02f};

    for (int section = 0; section < tune.bars / 4; ++section) {
        const int kind = section % 4;  // 0: A, 1: A', 2: B, 3: A
        const auto& phrase = kind == 1 ? phraseA2 : kind == 2 ? phraseB : phraseA;
        const auto& chords = kind == 2 ? chordsB : chordsA;
        const float sectionStart = barLength * 4.0f * static_cast<float>(section);
        // Notes sound for 90% of their written length, which separates repeated pitches. A release
        // running past the last bar wraps into the first through AddNote's default.
        for (const MelodyNote& n : phrase) {
            AddNote(out, sectionStart + eighth * static_cast<float>(n.step),
                    eighth * static_cast<float>(n.length) * 0.9f, MidiToHz(DegreeToMidi(tune, n.degree)),
                    tune.lead, 0.22f, leadEnv, tune.leadDuty);
        }
        for (int bar = 0; bar < 4; ++bar) {
            const float barStart = sectionStart + barLength * static_cast<float>(bar);
            const int chord = chords[static_cast<size_t>(bar)];
            // The bass plays two octaves below the tune's root register: root 69 with chord 0
            // gives note 45, which is 110 Hz.
            const float bassRoot = DegreeToMidi(tune, chord) - 24.0f;
            // Four scale steps up is the chord's fifth, taken from the scale and so always in key.
            const float bassFifth = DegreeToMidi(tune, chord + 4) - 24.0f;
            switch (tune.bassStyle) {
                // Style 0 plays eighths bouncing between the root and its octave, style 1 plays
                // quarters alternating root and fifth, and any other value plays an uneven
                // sixteenth pattern whose last note is the fifth.
                case 0:
                    for (int i = 0; i < 8; ++i)
                        AddNote(out, barStart + eighth * static_cast<float>(i), eighth * 0.8f,
                                MidiToHz(bassRoot + (i % 2 ? 12.0f : 0.0f)), tune.bass, 0.25f, bassEnv);
                    break;
                case 1:
                    for (int i = 0; i < 4; ++i)
                        AddNote(out, barStart + beat * static_cast<float>(i), beat * 0.85f,
                                MidiToHz(i % 2 ? bassFifth : bassRoot), tune.bass, 0.27f, bassEnv);
                    break;
                default:
                    for (int s : {0, 3, 6, 8, 10, 12, 14})
                        AddNote(out, barStart + sixteenth * static_cast<float>(s), sixteenth * 1.6f,
                                MidiToHz(s == 14 ? bassFifth : bassRoot), tune.bass, 0.25f, bassEnv);
                    break;
            }
            if (tune.arpeggio) {
                for (int s = 0; s < 16; ++s) {
                    // Root, third, fifth and octave in scale steps, run through four times a bar.
                    static constexpr int kArp[] = {0, 2, 4, 7};
                    AddNote(out, barStart + sixteenth * static_cast<float>(s), sixteenth * 0.7f,
                            MidiToHz(DegreeToMidi(tune, chord + kArp[s % 4])), Wave::Square, 0.06f, arpEnv,
                            0.125f);
                }
            }
        }
    }

    const Samples kick = Kick();
    const Samples snare = Snare(rng);
    const Samples hat = Hat(rng, 0.05f, 80.0f);
    const Samples crash = Hat(rng, 0.9f, 4.5f);
    static constexpr std::array<std::array<uint16_t, 3>, 4> kPatterns{{
        // kick, snare, hat: bit i is sixteenth i
        {0x1111, 0x1010, 0x5555},
        {0x0541, 0x1010, 0xAAAA},
        {0x0901, 0x1010, 0xFFFF},
        {0x0101, 0x1000, 0x4444},
    }};
    // A drumStyle outside the table is pulled to its nearest end, so it can never index past the
    // rows.
    const auto& pattern = kPatterns[static_cast<size_t>(std::clamp(tune.drumStyle, 0, 3))];
    for (int bar = 0; bar < tune.bars; ++bar) {
        const float barStart = barLength * static_cast<float>(bar);
        // Bars 7 and 15, counted from 0, end in a snare fill over their last four sixteenths. The
        // crash on bars 0 and 8 answers it, and the loop carries bar 15's fill into bar 0.
        const bool fill = bar % 8 == 7;
        for (int s = 0; s < 16; ++s) {
            const float t = barStart + sixteenth * static_cast<float>(s);
            // The shift binds tighter than &, so this tests bit s. A mask of 0x1111 is true for s
            // = 0, 4, 8 and 12, one hit per beat.
            if (pattern[0] >> s & 1) AddHit(out, kick, t, 0.55f);
            if ((pattern[1] >> s & 1) || (fill && s >= 12))
                AddHit(out, snare, t, fill && s > 12 ? 0.22f : 0.3f);
            if (pattern[2] >> s & 1) AddHit(out, hat, t, s % 4 == 0 ? 0.14f : 0.09f);
        }
        if (bar % 8 == 0) AddHit(out, crash, barStart, 0.12f);
    }
    // Must follow the last mix, since overlapping voices add up. Make does not level loops, so
    // this sets the song's final peak.
    Normalise(out, 0.75f);
    return out;
}

// --- effects -------------------------------------------------------------------------------

constexpr float kButtonClickSeconds = 0.045f;

Samples ButtonClick() {
    Samples s(Count(kButtonClickSeconds));
    // With sustain 0 the sound is gone by the end of the decay, and the release only runs through
    // silence. Passing false for wrap keeps a tail from folding onto the start of a one-shot.
    AddNote(s, 0.0f, 0.01f, 1400.0f, Wave::Square, 0.5f, {0.001f, 0.02f, 0.0f, 0.01f}, 0.5f, false);
    AddNote(s, 0.0f, 0.02f, 700.0f, Wave::Sine, 0.5f, {0.001f, 0.02f, 0.0f, 0.015f}, 0.5f, false);
    return s;
}

constexpr float kCountdownSeconds = 0.3f;

Samples Countdown() {
    Samples s(Count(kCountdownSeconds));
    // Duration plus release is 0.28 s, which fits the 0.3 s buffer. Lengthening either means
    // raising the constant, or the release is cut short.
    AddNote(s, 0.0f, 0.2f, 660.0f, Wave::Square, 0.35f, {0.003f, 0.05f, 0.7f, 0.08f}, 0.5f, false);
    AddNote(s, 0.0f, 0.2f, 330.0f, Wave::Sine, 0.4f, {0.003f, 0.05f, 0.7f, 0.08f}, 0.5f, false);
    return s;
}

constexpr float kRaceStartSeconds = 1.2f;

Samples RaceStart() {
    // A starter's pistol crack, then the old air horn.
    Samples s(Count(kRaceStartSeconds));
    Noise noise(0xC0FFEEu);
    float amp = 1.0f;
    const float fall = std::exp(-45.0f / kRate);
    // Indexes without a bounds check, relying on the clip being longer than 0.12 s.
    for (size_t i = 0; i < Count(0.12f); ++i) {
        s[i] += noise.Next() * amp;
        amp *= fall;
    }
    const Envelope horn{0.03f, 0.1f, 0.8f, 0.15f};
    // The horn enters at 0.08 s under the end of the crack and finishes at 0.08 + 0.85 + 0.15 =
    // 1.08 s, inside the 1.2 s clip.
    AddNote(s, 0.08f, 0.85f, 220.0f, Wave::Saw, 0.3f, horn, 0.5f, false);
    AddNote(s, 0.08f, 0.85f, 277.2f, Wave::Saw, 0.25f, horn, 0.5f, false);
    AddNote(s, 0.08f, 0.85f, 110.0f, Wave::Square, 0.15f, horn, 0.5f, false);
    // The horn's reed is brighter than a car would like: round it off.
    float low = 0.0f;
    for (size_t i = Count(0.08f); i < s.size(); ++i) {
        // Moves a quarter of the way to each new sample, which smooths out fast changes. Starting
        // at 0.08 s leaves the crack's sharp opening unfiltered.
        low += 0.25f * (s[i] - low);
        s[i] = low;
    }
    return s;
}

constexpr float kCelebrationSeconds = 2.6f;

Samples Celebration() {
    Samples s(Count(kCelebrationSeconds));
    Noise noise(0xFA4FA4u);
    const Envelope brass{0.01f, 0.06f, 0.7f, 0.06f};
    const float notes[] = {72.0f, 76.0f, 79.0f};
    for (int i = 0; i < 3; ++i)
        AddNote(s, 0.13f * static_cast<float>(i), 0.11f, MidiToHz(notes[i]), Wave::Square, 0.3f, brass, 0.25f,
                false);
    const Envelope held{0.01f, 0.2f, 0.6f, 0.5f};
    // The held chord enters at 0.39 s, one 0.13 s step after the third short note, and its release
    // ends at 2.09 s.
    AddNote(s, 0.39f, 1.2f, MidiToHz(84.0f), Wave::Square, 0.3f, held, 0.25f, false);
    AddNote(s, 0.39f, 1.2f, MidiToHz(76.0f), Wave::Triangle, 0.3f, held, 0.5f, false);
    AddNote(s, 0.39f, 1.2f, MidiToHz(67.0f), Wave::Triangle, 0.3f, held, 0.5f, false);
    AddNote(s, 0.39f, 1.2f, MidiToHz(48.0f), Wave::Square, 0.2f, held, 0.5f, false);
    const Samples snare = Snare(noise);
    // Six snare hits 0.065 s apart grow from gain 0.12 to 0.22, building up to the chord.
    for (int i = 0; i < 6; ++i) AddHit(s, snare, 0.065f * static_cast<float>(i), 0.12f + 0.02f * i);
    const Samples crash = Hat(noise, 1.4f, 3.0f);
    AddHit(s, crash, 0.39f, 0.25f);
    // A crowd: soft noise swelling and fading behind the fanfare.
    float low = 0.0f;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Rises over 0.5 s, then falls in a straight line to zero at 0.5 + 2.1 = 2.6 s, the clip's
        // length. Changing kCelebrationSeconds calls for changing the 2.1 too.
        const float swell = std::min(t / 0.5f, 1.0f) * std::max(0.0f, 1.0f - (t - 0.5f) / 2.1f);
        low += 0.12f * (noise.Next() - low);
        s[i] += low * 0.5f * swell * (0.8f + 0.2f * std::sin(t * 23.0f));
    }
    FadeTail(s, 0.05f);
    return s;
}

constexpr float kPickupSeconds = 0.32f;

Samples Pickup() {
    Samples s(Count(kPickupSeconds));
    const float notes[] = {76.0f, 79.0f, 83.0f, 88.0f};
    // Notes start every 0.05 s and overlap by their 0.02 s release. The last rings for 0.1 s and
    // ends at 0.3 s, just inside the clip.
    for (int i = 0; i < 4; ++i)
        AddNote(s, 0.05f * static_cast<float>(i), 0.05f, MidiToHz(notes[i]), Wave::Square, 0.3f,
                {0.002f, 0.03f, 0.6f, i == 3 ? 0.1f : 0.02f}, 0.25f, false);
    return s;
}

constexpr float kWarningSeconds = 0.7f;

Samples Warning() {
    Samples s(Count(kWarningSeconds));
    // Each beep takes 0.13 + 0.015 = 0.145 s of its 0.15 s slot, leaving a brief gap before the
    // pitch changes.
    for (int i = 0; i < 4; ++i)
        AddNote(s, 0.15f * static_cast<float>(i), 0.13f, i % 2 ? 660.0f : 880.0f, Wave::Square, 0.3f,
                {0.004f, 0.02f, 0.8f, 0.015f}, 0.5f, false);
    return s;
}

constexpr float kExplosionSeconds = 1.4f;

Samples Explosion() {
    Samples s(Count(kExplosionSeconds));
    Noise noise(0xB00Bu);
    float low = 0.0f, amp = 1.0f, thump = 0.0f;
    const float fall = std::exp(-3.5f / kRate);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The rumble darkens as it dies away.
        const float cutoff = 200.0f + 2800.0f * std::exp(-t * 4.0f);
        // Turns the cutoff into the filter's step per sample, capped at 1 so it cannot overshoot
        // its input. The cutoff slides from 3000 Hz to about 210 Hz by the end.
        low += std::min(kTwoPi * cutoff / kRate, 1.0f) * (noise.Next() - low);
        // Accumulates phase for a low tone sliding from 60 Hz towards 30 Hz, as in Kick.
        thump += (30.0f + 30.0f * std::exp(-t * 8.0f)) / kRate;
        const float attack = std::min(t / 0.005f, 1.0f);
        s[i] = attack * amp * (0.9f * low + 0.6f * std::sin(kTwoPi * thump) * std::exp(-t * 6.0f));
        amp *= fall;
    }
    FadeTail(s, 0.05f);
    return s;
}

constexpr float kFuelPickupSeconds = 0.5f;

Samples FuelPickup() {
    // Three rising glugs.
    Samples s(Count(kFuelPickupSeconds));
    for (int g = 0; g < 3; ++g) {
        const size_t start = Count(0.14f * static_cast<float>(g));
        const size_t length = Count(0.12f);
        float phase = 0.0f;
        // The second test stops a glug at the end of the buffer if the timings are lengthened.
        for (size_t i = 0; i < length && start + i < s.size(); ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(length);
            phase += (300.0f + 80.0f * g + 300.0f * u) / kRate;
            // The half-sine window starts at zero and returns close to it, so each glug begins and
            // ends without a click.
            s[start + i] += std::sin(kTwoPi * phase) * std::sin(3.14159265f * u) * 0.5f;
        }
    }
    return s;
}

constexpr float kTimePickupSeconds = 0.8f;

Samples TimePickup() {
    // Two bell strikes: inharmonic partials with their own decays.
    Samples s(Count(kTimePickupSeconds));
    // Each strike is a start time in seconds and a base frequency.
    const float strikes[][2] = {{0.0f, 1320.0f}, {0.12f, 1760.0f}};
    // Each partial is a frequency ratio, a starting level and a decay per second; the higher ones
    // start quieter and die sooner. For the 1320 Hz strike the second sounds at 2.76 * 1320 =
    // 3643.2 Hz.
    const float partials[][3] = {{1.0f, 0.5f, 7.0f}, {2.76f, 0.25f, 11.0f}, {5.4f, 0.12f, 18.0f}};
    for (const auto& strike : strikes) {
        const size_t start = Count(strike[0]);
        for (const auto& p : partials) {
            float phase = 0.0f, amp = p[1];
            const float step = strike[1] * p[0] / kRate;
            const float fall = std::exp(-p[2] / kRate);
            for (size_t i = start; i < s.size(); ++i) {
                const float attack = std::min(static_cast<float>(i - start) / (0.002f * kRate), 1.0f);
                s[i] += std::sin(kTwoPi * phase) * amp * attack;
                phase += step;
                if (phase >= 1.0f) phase -= 1.0f;
                amp *= fall;
            }
        }
    }
    FadeTail(s, 0.03f);
    return s;
}

constexpr float kEngineLoopSeconds = 0.5f;

Samples EngineLoop() {
    // Whole numbers of cycles of the 80 Hz firing note and its 20 Hz throb fit in half a
    // second, so the loop has no seam; the mixer's pitch turns it into engine speed.
    Samples s(Count(kEngineLoopSeconds));
    // 80 Hz over 0.5 s is 40 cycles and the 20 Hz throb is 10. A new frequency or length must keep
    // both products whole, or the loop clicks.
    const float base = 80.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        float v = 0.0f;
        for (int k = 1; k <= 10; ++k) {
            // Harmonics weaken as 1 / k, with the even ones cut further: 1, 0.3, then 0.33 for the
            // first three.
            const float weight = (k % 2 ? 1.0f : 0.6f) / static_cast<float>(k);
            v += weight * std::sin(kTwoPi * base * static_cast<float>(k) * t);
        }
        s[i] = v * (1.0f + 0.25f * std::sin(kTwoPi * 20.0f * t));
    }
    Normalise(s, 0.8f);
    return s;
}

// `seconds` has to match the buffer that `make` returns, because SampleCount reports it without
// rendering. The effects share one constant between the two for this reason.
struct Recipe {
    std::function<Samples()> make;
    bool loops;
    float seconds;  // what make() gives, known without making it
};

Recipe Song(const Tune& tune) {
    // Captures the tune by value, since the recipe outlives the temporary it was built from.
    return {[tune] { return Music(tune); }, true, TuneSeconds(tune)};
}

// Built on first use and kept for the whole run, so references to it stay valid. The keys are the
// exact names callers must pass, spelling included.
const std::map<std::string, Recipe>& Recipes() {
    // Tempo, key, chords, voices and drum style make each tune its own.
    static const std::map<std::string, Recipe> recipes{
        {"Main_menu_music",
         Song({112, 65, kMajor, {0, 5, 3, 4}, Wave::Triangle, 0.5f, Wave::Triangle, 1, 3, true, 7})},
        {"RaceMusic1",
         Song({150, 69, kMinor, {0, 5, 2, 6}, Wave::Square, 0.25f, Wave::Square, 0, 0, true, 11})},
        {"RaceMusic2",
         Song({138, 72, kMajor, {0, 4, 5, 3}, Wave::Square, 0.5f, Wave::Triangle, 1, 1, false, 23})},
        {"RaceMusic3", Song({164, 64, kDorian, {0, 3, 0, 6}, Wave::Saw, 0.5f, Wave::Square, 2, 2, true, 37})},
        {"RaceMusic4",
         Song({128, 74, kMixolydian, {0, 6, 3, 0}, Wave::Square, 0.125f, Wave::Square, 0, 1, true, 41})},
        {"RaceMusic5",
         Song({172, 67, kHarmonicMinor, {0, 3, 4, 0}, Wave::Square, 0.25f, Wave::Triangle, 2, 2, false, 59})},
        {"EngineLoop", {EngineLoop, true, kEngineLoopSeconds}},
        {"ButtonClick", {ButtonClick, false, kButtonClickSeconds}},
        {"RaceStartOld", {RaceStart, false, kRaceStartSeconds}},
        {"RaceFninish_Celebration", {Celebration, false, kCelebrationSeconds}},
        {"Pickup", {Pickup, false, kPickupSeconds}},
        {"Warning", {Warning, false, kWarningSeconds}},
        {"Explosion", {Explosion, false, kExplosionSeconds}},
        {"FuelPickup", {FuelPickup, false, kFuelPickupSeconds}},
        {"TimePickup", {TimePickup, false, kTimePickupSeconds}},
        {"Countdown", {Countdown, false, kCountdownSeconds}},
    };
    return recipes;
}

}  // namespace

const std::vector<std::string>& ClipSynth::Names() {
    // Filled once from the map, so the names come out in sorted order, not in the order they are
    // written above.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& [name, recipe] : Recipes()) list.push_back(name);
        return list;
    }();
    return names;
}

std::shared_ptr<const AudioClip> ClipSynth::Make(const std::string& name) {
    const auto& recipes = Recipes();
    const auto it = recipes.find(name);
    if (it == recipes.end()) return nullptr;
    // Renders anew on each call and keeps no copy, so a caller that needs a clip repeatedly should
    // hold on to the pointer.
    Samples samples = it->second.make();
    // Loops are levelled where they are made; a one-shot is levelled here and must end silent.
    if (!it->second.loops) {
        // Fading a loop would put a dip at its seam, so only one-shots come through here. An
        // effect that has already faded its own tail gets this short fade on top.
        Normalise(samples, 0.9f);
        FadeTail(samples);
    }
    return std::make_shared<const AudioClip>(name, std::move(samples));
}

size_t ClipSynth::SampleCount(const std::string& name) {
    const auto& recipes = Recipes();
    const auto it = recipes.find(name);
    // Uses the same Count as the makers do, so rounding cannot make the two lengths differ.
    return it == recipes.end() ? 0 : Count(it->second.seconds);
}

std::vector<std::shared_ptr<const AudioClip>> ClipSynth::MakeAll() {
    std::vector<std::shared_ptr<const AudioClip>> clips;
    // Renders every song and effect in turn, in the order of Names. None is null, as the names
    // come from the same table.
    for (const std::string& name : Names()) clips.push_back(Make(name));
    return clips;
}

}  // namespace tw
