// The eight music loops: the lobby's and one per theme. Each tune is a short description
// (scale, chords per bar, a two-bar rhythm, instruments, drum patterns); the melody is drawn
// from the rhythm over the chords with a fixed seed, so each tune is its own and never
// changes. Tunes render into a wrapping track: the loop point is seamless.
#include <algorithm>
#include <array>
#include <string>

#include "tools/sfx/SoundBank.h"
#include "tools/sfx/Synth.h"

namespace sfx {

namespace {

// One voice's settings, with times in seconds, which Sound copies into a Note. A zero turns its
// stage off: decay 0 holds the level, lowpassHz 0 leaves the filter open, vibratoHz 0 keeps the
// pitch steady. Play reads duty only for square waves and the fm pair only for sine waves.
struct Instrument {
    Wave wave = Wave::Sine;
    float duty = 0.5f;
    float gain = 0.3f;
    double attack = 0.005, decay = 0.0, release = 0.04;
    float fmRatio = 0.f, fmIndex = 0.f;
    float lowpassHz = 0.f;
    float vibratoHz = 0.f, vibratoSemitones = 0.f;
    // Values above 1 let a note ring over the one after it: a gap of 0.5 s at gate 1.6 gives a 0.8
    // s note.
    double gate = 0.85;  // share of the time until the next note that the note sounds
};

// Pad holds a triad for the whole bar, Offbeat strikes it half a beat after each beat, and Arp
// plays one chord tone per step.
enum class Chords { Pad, Offbeat, Arp };

// The patterns count in steps, beatsPerBar * steps to a bar, so the defaults give 8 characters per
// bar and 16 for the rhythm. Tempo is not stored: RenderMusic stretches the bars over the length
// it is given, so adding chords makes a tune faster.
struct Tune {
    int beatsPerBar = 4;
    int steps = 2;  // melody steps per beat
    int root = 60;  // MIDI note of the tonic
    std::array<int, 7> scale{0, 2, 4, 5, 7, 9, 11};
    // Digits 0 to 6, with 0 the tonic chord. Keep the count even: the melody is laid in whole
    // two-bar phrases and looks up a chord for each note, so an odd count would send it past the
    // last bar.
    std::string chords;  // one scale degree (digit) per bar
    std::string rhythm;  // two bars: 'x' a note, '-' it holds, '.' a rest
    std::string bass;    // one bar: 'r' root, 'f' fifth, 'o' octave, '.' nothing
    std::string kick, snare, hat;  // one bar each: 'x' a hit
    Instrument lead, bassVoice, chordVoice;
    Chords chordStyle = Chords::Pad;
    // Drives the draws for the melody and its answer, so another value gives another tune over the
    // same chords.
    uint32_t seed = 1;
};

const Instrument kMarimba{.wave = Wave::Sine, .gain = 0.42f, .attack = 0.002, .decay = 0.22, .release = 0.05,
                          .fmRatio = 4.f, .fmIndex = 2.5f};
const Instrument kBell{.wave = Wave::Sine, .gain = 0.3f, .attack = 0.002, .decay = 0.55, .release = 0.1,
                       .fmRatio = 3.5f, .fmIndex = 3.f, .gate = 1.6};
const Instrument kPluck{.wave = Wave::Triangle, .gain = 0.45f, .attack = 0.002, .decay = 0.18, .release = 0.04};
const Instrument kPulseLead{.wave = Wave::Square, .duty = 0.25f, .gain = 0.2f, .attack = 0.004, .release = 0.03,
                            .lowpassHz = 5000.f, .vibratoHz = 5.5f, .vibratoSemitones = 0.08f, .gate = 0.8};
const Instrument kThinLead{.wave = Wave::Square, .duty = 0.125f, .gain = 0.2f, .attack = 0.003, .release = 0.03,
                           .lowpassHz = 6000.f, .gate = 0.7};
const Instrument kReed{.wave = Wave::Saw, .gain = 0.28f, .attack = 0.02, .release = 0.06, .lowpassHz = 2200.f,
                       .vibratoHz = 5.f, .vibratoSemitones = 0.15f, .gate = 0.92};
const Instrument kSawLead{.wave = Wave::Saw, .gain = 0.24f, .attack = 0.005, .release = 0.04, .lowpassHz = 3200.f,
                          .gate = 0.8};
const Instrument kSteelPan{.wave = Wave::Sine, .gain = 0.42f, .attack = 0.002, .decay = 0.3, .release = 0.05,
                           .fmRatio = 2.f, .fmIndex = 1.6f, .gate = 1.2};
const Instrument kTriBass{.wave = Wave::Triangle, .gain = 0.35f, .attack = 0.004, .release = 0.04, .gate = 0.8};
const Instrument kSineBass{.wave = Wave::Sine, .gain = 0.4f, .attack = 0.004, .decay = 0.35, .release = 0.04};
const Instrument kPulseBass{.wave = Wave::Square, .gain = 0.18f, .attack = 0.003, .release = 0.03,
                            .lowpassHz = 700.f, .gate = 0.7};
const Instrument kSawBass{.wave = Wave::Saw, .gain = 0.2f, .attack = 0.003, .release = 0.03, .lowpassHz = 550.f,
                          .gate = 0.75};
const Instrument kSoftPad{.wave = Wave::Triangle, .gain = 0.07f, .attack = 0.12, .release = 0.25,
                          .lowpassHz = 1400.f, .gate = 1.0};
const Instrument kSawPad{.wave = Wave::Saw, .gain = 0.06f, .attack = 0.15, .release = 0.3, .lowpassHz = 900.f,
                         .gate = 1.0};
const Instrument kStab{.wave = Wave::Square, .gain = 0.07f, .attack = 0.002, .decay = 0.06, .release = 0.03,
                       .lowpassHz = 2200.f};
const Instrument kArpTri{.wave = Wave::Triangle, .gain = 0.12f, .attack = 0.002, .decay = 0.12, .release = 0.03};
const Instrument kArpBell{.wave = Wave::Sine, .gain = 0.1f, .attack = 0.002, .decay = 0.4, .release = 0.08,
                          .fmRatio = 3.5f, .fmIndex = 2.f, .gate = 2.0};

constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor{0, 2, 3, 5, 7, 8, 10};
constexpr std::array<int, 7> kDorian{0, 2, 3, 5, 7, 9, 10};
constexpr std::array<int, 7> kPhrygianDominant{0, 1, 4, 5, 7, 8, 10};

// RenderClip passes the sound id as the index, so the order of the cases must match the music ids.
// Fields left out keep the defaults in Tune: 4 beats, 2 steps per beat, Pad chords.
Tune MakeTune(int tune) {
    switch (tune) {
        case 0:  // lobby: an easy-going marimba
            return Tune{.root = 60, .scale = kMajor, .chords = "04530430", .rhythm = "x-x.x.xxx-x.x---",
                        .bass = "r...r.f.", .kick = "x...x...", .snare = "..x...x.", .hat = ".x.x.x.x",
                        .lead = kMarimba, .bassVoice = kTriBass, .chordVoice = kSoftPad, .seed = 11};
        case 1:  // meadow: bright chiptune
            return Tune{.root = 55, .scale = kMajor, .chords = "03405340", .rhythm = "x.xxx.x.x-x.xx--",
                        .bass = "r.o.r.o.", .kick = "x...x...", .snare = "..x...x.", .hat = "xxxxxxxx",
                        .lead = kPulseLead, .bassVoice = kPulseBass, .chordVoice = kArpTri,
                        .chordStyle = Chords::Arp, .seed = 21};
        case 2:  // desert: a reed over a drone
            return Tune{.root = 50, .scale = kPhrygianDominant, .chords = "00600560", .rhythm = "x--xx-x.x-x-xxx-",
                        .bass = "r.....r.", .kick = "x..x..x.", .snare = "....x...", .hat = ".x.x.xx.",
                        .lead = kReed, .bassVoice = kSineBass, .chordVoice = kSawPad, .seed = 31};
        // Three beats of two steps make a bar of 6, so the bass and drum strings have 6 characters
        // and the rhythm has 12.
        case 3:  // forest: a plucked waltz
            return Tune{.beatsPerBar = 3, .root = 57, .scale = kDorian, .chords = "03060340",
                        .rhythm = "x.xxx.x-x.x-", .bass = "r...f.", .kick = "x.....", .snare = "......",
                        .hat = "..x.x.", .lead = kPluck, .bassVoice = kTriBass, .chordVoice = kSoftPad, .seed = 41};
        case 4:  // beach: steel pan and off-beat stabs
            return Tune{.root = 53, .scale = kMajor, .chords = "03430340", .rhythm = "x.x-xx.xx.x-x-x.",
                        .bass = "r..r.fo.", .kick = "x..x..x.", .snare = "....x...", .hat = "xx.xxx.x",
                        .lead = kSteelPan, .bassVoice = kSineBass, .chordVoice = kStab,
                        .chordStyle = Chords::Offbeat, .seed = 51};
        case 5:  // volcano: a driving minor
            // Twelve chords make 96 steps, against 64 for an eight-chord tune, so at equal length
            // this one runs half as fast again.
            return Tune{.root = 52, .scale = kMinor, .chords = "005600345644", .rhythm = "x.xx.xx.x.xxx-x-",
                        .bass = "rrrrrrrr", .kick = "x..xx...", .snare = "..x...x.", .hat = "xxxxxxxx",
                        .lead = kSawLead, .bassVoice = kSawBass, .chordVoice = kSawPad, .seed = 61};
        case 6:  // snowfield: slow bells
            return Tune{.root = 63, .scale = kMajor, .chords = "053404", .rhythm = "x---x-x-x-----x-",
                        .bass = "r.......", .kick = "........", .snare = "........", .hat = "....x...",
                        .lead = kBell, .bassVoice = kSineBass, .chordVoice = kArpBell, .chordStyle = Chords::Arp,
                        .seed = 71};
        default:  // candy town: quick and bouncy
            return Tune{.root = 60, .scale = kMajor, .chords = "053405341404", .rhythm = "xxx.x.xxx.xxx.x-",
                        .bass = "r.o.r.o.", .kick = "x...x...", .snare = "..x...x.", .hat = "x.xxx.xx",
                        .lead = kThinLead, .bassVoice = kPulseBass, .chordVoice = kArpTri,
                        .chordStyle = Chords::Arp, .seed = 81};
    }
}

// Turns a scale degree of any size into a MIDI note, carrying whole sevens into octaves. With root
// 60 in major, degree 7 gives 72 and degree -1 gives 60 - 12 + 11 = 59.
int Pitch(const Tune& t, int degree, int octave) {
    // Integer division rounds toward zero, so negative degrees are shifted by 6 first to round
    // down. Without that, degree -1 would leave d at -1 and index before the scale.
    const int o = degree >= 0 ? degree / 7 : (degree - 6) / 7;
    const int d = degree - 7 * o;
    return t.root + 12 * (o + octave) + t.scale[static_cast<size_t>(d)];
}

// Plays one note of an instrument; start and span are in seconds, and span is the room up to the
// next note before the gate is applied.
void Sound(Track& track, const Instrument& in, double start, double span, int midi, float velocity = 1.f) {
    Note n;
    n.start = start;
    n.length = std::max(0.03, span * in.gate);
    n.freq = MidiToHz(midi);
    n.wave = in.wave;
    n.duty = in.duty;
    n.gain = in.gain * velocity;
    n.attack = in.attack;
    n.decay = in.decay;
    // The fade takes at most half the note, so a short note still has a body: at 0.05 s a release
    // of 0.04 becomes 0.025.
    n.release = std::min(in.release, n.length * 0.5);
    n.fmRatio = in.fmRatio;
    n.fmIndex = in.fmIndex;
    n.lowpassHz = in.lowpassHz;
    n.vibratoHz = in.vibratoHz;
    n.vibratoSemitones = in.vibratoSemitones;
    Play(track, n);
}

// The melody's scale degrees over the two-bar rhythm, relative to each bar's chord.
std::vector<int> Motif(const Tune& t, Noise& rng) {
    std::vector<int> degrees;
    // A first note off the beat would step from here; one on the beat replaces it.
    int last = 2;
    for (size_t i = 0; i < t.rhythm.size(); ++i) {
        if (t.rhythm[i] != 'x') continue;
        // Notes on the beat land on chord tones and those between move by step, which keeps the
        // tune in harmony with whatever chord is under it.
        const bool strong = i % static_cast<size_t>(t.steps) == 0;
        int d;
        if (strong) {
            static constexpr int kChordTones[] = {0, 2, 4, 7};
            // The cast drops the fraction, so the draw gives 0 to 3 about equally; an upper bound
            // above 4 could index past the array.
            d = kChordTones[static_cast<int>(rng.Range(0.f, 3.999f))];
        } else {
            // Single steps appear twice and double steps once, so four draws in six move to a
            // neighbouring degree.
            static constexpr int kSteps[] = {-2, -1, 1, 2, 1, -1};
            // The clamp keeps the line within reach of the chord: from 7, a step of 2 stops at 8
            // instead of 9.
            d = std::clamp(last + kSteps[static_cast<int>(rng.Range(0.f, 5.999f))], -2, 8);
        }
        degrees.push_back(d);
        last = d;
    }
    // There is one degree per 'x', which RenderMusic relies on when it walks the rhythm and the
    // phrase together.
    return degrees;
}

}  // namespace

// Lays the melody over the whole tune first, then adds bass, drums and chords bar by bar.
// Everything is summed into one track, and notes past the end fold back to the start.
std::vector<float> RenderMusic(int tuneIndex, double seconds) {
    const Tune t = MakeTune(tuneIndex);
    const int bars = static_cast<int>(t.chords.size());
    const int stepsPerBar = t.beatsPerBar * t.steps;
    // Seconds per step: 8 bars of 8 steps over 32 seconds give 0.5.
    const double step = seconds / (bars * stepsPerBar);
    Track track(seconds, true);
    Noise rng(t.seed);
    // The motif must be drawn before the answer, since both use the same random stream and
    // swapping them would change the tune.
    const std::vector<int> motif = Motif(t, rng);
    std::vector<int> answer = motif;  // the second phrase ends differently from the first
    // Only the last three notes are altered, or the whole phrase if it is shorter; the size test
    // keeps the unsigned subtraction from wrapping. The cast rounds toward zero, so a draw of 0.7
    // leaves a note alone and 2.4 lifts it by two degrees.
    for (size_t i = answer.size() >= 3 ? answer.size() - 3 : 0; i < answer.size(); ++i)
        answer[i] = std::clamp(answer[i] + static_cast<int>(rng.Range(-2.f, 2.999f)), -2, 8);

    auto chordOf = [&](int bar) { return t.chords[static_cast<size_t>(bar)] - '0'; };
    const int motifSteps = static_cast<int>(t.rhythm.size());
    for (int pair = 0; pair * motifSteps < bars * stepsPerBar; ++pair) {
        const bool last = (pair + 1) * motifSteps >= bars * stepsPerBar;
        // Even pairs play the motif and odd pairs the answer, like a question and its reply.
        const std::vector<int>& phrase = pair % 2 ? answer : motif;
        size_t note = 0;
        for (int i = 0; i < motifSteps; ++i) {
            if (t.rhythm[static_cast<size_t>(i)] != 'x') continue;
            // A note lasts through the dashes after it, so "x---" spans 4 steps. It stops at a
            // rest, a new note or the end of the phrase.
            int span = 1;
            while (i + span < motifSteps && t.rhythm[static_cast<size_t>(i + span)] == '-') ++span;
            // Steps are counted from the start of the tune, so the chord can change within a
            // phrase: at 8 steps per bar, step 19 is in bar 2.
            const int at = pair * motifSteps + i;
            // The melody follows the chord from below when the chord sits high in the scale.
            const int c = chordOf(at / stepsPerBar);
            // Chord 5 counts as -2 and chord 6 as -1, so motif degree 2 over chord 5 plays degree
            // 0 instead of 7.
            int degree = phrase[note++] + (c > 4 ? c - 7 : c);
            // The index has already moved on, so it equals the size exactly on the phrase's last
            // note. Degree 7 is the tonic an octave up, whatever the chord.
            if (last && note == phrase.size()) degree = 7;  // home before the loop comes round
            Sound(track, t.lead, at * step, span * step, Pitch(t, degree, 1));
        }
    }

    for (int bar = 0; bar < bars; ++bar) {
        const int c = chordOf(bar);
        const double barStart = bar * stepsPerBar * step;
        for (int i = 0; i < stepsPerBar; ++i) {
            const double at = barStart + i * step;
            // A bass string shorter than the bar repeats. The drums are looked up through the same
            // k, so they restart with it.
            const size_t k = static_cast<size_t>(i % static_cast<int>(t.bass.size()));
            const char b = t.bass[k];
            if (b != '.') {
                // A bass note holds over the dots until the next letter or the bar line: in
                // "r.....r." the first root lasts 6 steps and the second 2.
                int span = 1;
                while (i + span < stepsPerBar && t.bass[static_cast<size_t>(i + span) % t.bass.size()] == '.') ++span;
                // The fifth is four degrees up and the octave seven, counted in the scale so they
                // stay in key: over chord 3, 'f' gives degree 7.
                const int degree = c + (b == 'f' ? 4 : b == 'o' ? 7 : 0);
                Sound(track, t.bassVoice, at, span * step, Pitch(t, degree, -1));
            }
            // An empty pattern is silent, and it must be tested first because a remainder by zero
            // is undefined.
            const auto hit = [&](const std::string& p) { return !p.empty() && p[k % p.size()] == 'x'; };
            // A different seed for each step keeps noise hits from sounding identical, while a
            // re-render still gives the same ones. The factor 64 leaves room for that many steps
            // in a bar before numbers repeat.
            const uint32_t seed = static_cast<uint32_t>(bar * 64 + i + 1);
            if (hit(t.kick)) Kick(track, at, 0.45f);
            if (hit(t.snare)) Snare(track, at, 0.32f, seed);
            // Odd steps, which lie between the beats at two steps per beat, are played softer to
            // give a pulse.
            if (hit(t.hat)) Hat(track, at, i % 2 ? 0.14f : 0.2f, seed + 7);
        }
        switch (t.chordStyle) {
            case Chords::Pad:
                // Stacking every second degree builds the triad in key: chord 3 gives degrees 3, 5
                // and 7.
                for (int tone = 0; tone < 3; ++tone)
                    Sound(track, t.chordVoice, barStart, stepsPerBar * step, Pitch(t, c + 2 * tone, 0));
                break;
            case Chords::Offbeat:
                // At two steps per beat the stabs fall on steps 1, 3, 5 and 7 of a four-beat bar.
                for (int beat = 0; beat < t.beatsPerBar; ++beat)
                    for (int tone = 0; tone < 3; ++tone)
                        Sound(track, t.chordVoice, barStart + (beat * t.steps + t.steps / 2) * step, step,
                              Pitch(t, c + 2 * tone, 0));
                break;
            case Chords::Arp:
                for (int i = 0; i < stepsPerBar; ++i) {
                    // The pattern has 6 entries and restarts with the bar, so 8 steps play 0 2 4 7
                    // 4 2 0 2.
                    static constexpr int kUpDown[] = {0, 2, 4, 7, 4, 2};
                    Sound(track, t.chordVoice, barStart + i * step, step, Pitch(t, c + kUpDown[i % 6], 0));
                }
                break;
        }
    }
    // samples() returns a reference, so without the move the whole buffer would be copied.
    return std::move(track.samples());
}

}  // namespace sfx
