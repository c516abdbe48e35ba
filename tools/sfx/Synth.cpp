/*
 * Synthesizes notes, spoken syllables and drums sample by sample and adds them into a Track, so
 * sounds mix by overlapping. The drums are built from Play, and Speak uses it for consonants but
 * shapes its vowels with its own filters. Oscillators keep their phase in cycles from 0 to 1, and
 * pitch enters as the share of a cycle per sample. The level functions work on finished buffers,
 * and EncodeWav turns those into file bytes.
 */
#include "tools/sfx/Synth.h"

#include <algorithm>
#include <cmath>

namespace sfx {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Band-limited step correction: keeps square and saw waves from aliasing into harsh hiss.
double PolyBlep(double t, double dt) {
    // Here t is the phase since the step and dt the phase per sample. Only the samples beside the
    // step change: the correction climbs from 0 to 1 just before it and from -1 to 0 just after.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// The state y carries over between samples, so a filter belongs to one note. At 0 Hz a is 1 and
// Low passes its input through, but High would give silence, so Play calls High only for a
// positive cutoff.
struct OnePole {
    double a = 0.0, y = 0.0;
    explicit OnePole(double hz) : a(hz > 0 ? 1.0 - std::exp(-kTwoPi * hz / kRate) : 1.0) {}
    double Low(double x) { return y += a * (x - y); }
    double High(double x) { return x - Low(x); }
};

// A resonant band-pass with 0 dB gain at its centre.
struct BandPass {
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // Only the coefficients change and the sample history stays, so Speak can retune a filter
    // while it is sounding. A higher q narrows the band.
    void Tune(double hz, double q) {
        const double w = kTwoPi * hz / kRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2.0 * std::cos(w) / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double Run(double x) {
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Attack, decay and release multiply, and decay runs from the start of the note rather than from
// the end of the attack. For a note of 0.2 s with release 0.04, the release factor at 0.18 s is
// 0.5.
double Envelope(const Note& n, double t) {
    double a = n.attack > 0 ? std::min(1.0, t / n.attack) : 1.0;
    if (n.decay > 0) a *= std::exp(-t / n.decay);
    const double untilEnd = n.length - t;
    if (n.release > 0 && untilEnd < n.release) a *= std::max(0.0, untilEnd / n.release);
    return a;
}

}  // namespace

// The length is rounded to the nearest sample and is at least one, so Add never takes a remainder
// by zero.
Track::Track(double seconds, bool wrap)
    : samples_(static_cast<size_t>(std::max(1.0, seconds * kRate + 0.5))), wrap_(wrap) {}

// Adds to what is there instead of replacing it. In a wrapping track of 100 samples, index 103
// lands on 3 and -3 on 97; without wrapping, samples outside are dropped.
void Track::Add(long index, float value) {
    const long n = static_cast<long>(samples_.size());
    if (wrap_) {
        index %= n;
        if (index < 0) index += n;
    } else if (index < 0 || index >= n) {
        return;
    }
    samples_[static_cast<size_t>(index)] += value;
}

// A xorshift step, which would stay at zero forever from a zero state; the constructor rules that
// out. The top 24 bits are then scaled to run from -1 to just below 1.
float Noise::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) / 8388608.f - 1.f;
}

double MidiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

void Play(Track& track, const Note& n) {
    const long first = track.Index(n.start);
    const long count = static_cast<long>(n.length * kRate);
    Noise noise(n.seed);
    OnePole low(n.lowpassHz), high(n.highpassHz);
    double phase = 0.0, modPhase = 0.0;
    // The pitch moves by equal ratios in equal times, as the ear hears it. From 130 to 42 Hz over
    // 0.22 s, the halfway pitch is about 74 Hz, not 86.
    const double glide = n.freqEnd > 0 ? std::log(n.freqEnd / n.freq) / std::max(1e-6, n.length) : 0.0;
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double f = n.freq * std::exp(glide * t);
        if (n.vibratoHz > 0) f *= std::pow(2.0, n.vibratoSemitones / 12.0 * std::sin(kTwoPi * n.vibratoHz * t));
        const double dt = f / kRate;
        double v = 0.0;
        switch (n.wave) {
            case Wave::Sine: {
                double p = phase;
                // The modulation fades quickly, so a note starts bright and ends as a nearly pure
                // sine. The index is in radians and the phase in cycles, hence the division.
                if (n.fmRatio > 0) p += n.fmIndex * std::exp(-t * 6.0) * std::sin(kTwoPi * modPhase) / kTwoPi;
                v = std::sin(kTwoPi * p);
                break;
            }
            // A triangle has corners but no jumps, so it needs no step correction.
            case Wave::Triangle: v = 1.0 - 4.0 * std::abs(phase - 0.5); break;
            case Wave::Square: {
                v = phase < n.duty ? 1.0 : -1.0;
                v += PolyBlep(phase, dt);
                // The square rises at phase 0 and falls at duty, so the second correction is
                // subtracted and its phase is measured from the fall. At duty 0.25, phase 0.1
                // becomes 0.85.
                double shifted = phase - n.duty;
                if (shifted < 0) shifted += 1.0;
                v -= PolyBlep(shifted, dt);
                break;
            }
            case Wave::Saw: v = 2.0 * phase - 1.0 - PolyBlep(phase, dt); break;
            case Wave::Noise: v = noise.Next(); break;
        }
        if (n.lowpassHz > 0) v = low.Low(v);
        if (n.highpassHz > 0) v = high.High(v);
        track.Add(first + i, static_cast<float>(v * Envelope(n, t) * n.gain));
        // Adding up phase, rather than multiplying frequency by time, keeps the wave unbroken
        // while the pitch moves. Wrapping it to below 1 is what PolyBlep expects.
        phase += dt;
        phase -= std::floor(phase);
        modPhase += dt * n.fmRatio;
        modPhase -= std::floor(modPhase);
    }
}

void Speak(Track& track, const Syllable& s) {
    Noise noise(s.seed);
    double consonant = 0.0;
    // Seconds of noise before the vowel. With 'w' or no consonant there is none, and the vowel
    // starts at once.
    switch (s.consonant) {
        case 's': consonant = 0.07; break;
        case 'h': consonant = 0.05; break;
        case 't': case 'k': consonant = 0.018; break;
        case 'w': consonant = 0.0; break;
        default: break;
    }
    // The consonant comes first, then the voiced vowel.
    if (consonant > 0) {
        // The burst gets a seed derived from the syllable's, so it does not repeat the noise used
        // for the breath.
        Note burst{.start = s.start, .length = consonant, .wave = Wave::Noise, .gain = 0.35f * s.gain,
                   .attack = 0.004, .release = consonant * 0.5, .seed = s.seed * 3 + 1};
        if (s.consonant == 's') burst.highpassHz = 4500.f;
        if (s.consonant == 't') burst.highpassHz = 2500.f;
        if (s.consonant == 'k') {
            burst.highpassHz = 900.f;
            burst.lowpassHz = 3000.f;
        }
        if (s.consonant == 'h') {
            burst.lowpassHz = 2500.f;
            burst.gain *= 0.6f;
        }
        Play(track, burst);
    }
    const double start = s.start + consonant;
    // The consonant takes its time out of the syllable: 0.25 s with 's' leaves 0.18 s of vowel. A
    // very short syllable still gets 0.02 s and then runs past its length.
    const double length = std::max(0.02, s.length - consonant);
    const long first = track.Index(start);
    const long count = static_cast<long>(length * kRate);
    BandPass f1, f2, f3;
    double phase = 0.0;
    const double end = s.pitchEnd > 0 ? s.pitchEnd : s.pitch;
    for (long i = 0; i < count; ++i) {
        // Runs from 0 to exactly 1 on the last sample; the max avoids dividing by zero when there
        // is only one.
        const double u = static_cast<double>(i) / std::max(1L, count - 1);
        const double t = static_cast<double>(i) / kRate;
        // Retuning needs sines and cosines, so it is done about every 0.7 ms, and on the first
        // sample because the filters start with zero coefficients.
        if (i % 32 == 0) {
            // A vowel glide eases in and out like a mouth moving.
            const double m = u * u * (3.0 - 2.0 * u);
            f1.Tune(s.from.f1 + (s.to.f1 - s.from.f1) * m, 6.0);
            f2.Tune(s.from.f2 + (s.to.f2 - s.from.f2) * m, 8.0);
            f3.Tune(s.from.f3 + (s.to.f3 - s.from.f3) * m, 10.0);
        }
        const double f = s.pitch * std::pow(end / s.pitch, u) * (1.0 + 0.012 * std::sin(kTwoPi * 5.5 * t));
        const double dt = f / kRate;
        // A sawtooth stands in for the vocal cords, with a little noise as breath. The three
        // filters then take this same source side by side, the higher ones weaker.
        const double source = 2.0 * phase - 1.0 - PolyBlep(phase, dt) + s.breath * noise.Next();
        phase += dt;
        phase -= std::floor(phase);
        const double v = 1.0 * f1.Run(source) + 0.7 * f2.Run(source) + 0.35 * f3.Run(source);
        // Fades in over 25 ms and out over 60 ms.
        double env = std::min(1.0, t / 0.025) * std::min(1.0, (length - t) / 0.06);
        env = std::max(0.0, env);
        track.Add(first + i, static_cast<float>(v * env * s.gain * 2.0));
    }
}

// A sine dropping fast in pitch makes the thump, and 12 ms of noise adds the click of the beater.
// The noise seed is fixed, so kicks differ only in gain.
void Kick(Track& track, double at, float gain) {
    Play(track, Note{.start = at, .length = 0.22, .freq = 130, .freqEnd = 42, .gain = gain, .attack = 0.001,
                     .decay = 0.11, .release = 0.03});
    Play(track, Note{.start = at, .length = 0.012, .wave = Wave::Noise, .gain = 0.25f * gain, .attack = 0.0005,
                     .release = 0.006, .lowpassHz = 3000, .seed = 99});
}

// High-passed noise for the wires over a short falling triangle for the drum body.
void Snare(Track& track, double at, float gain, uint32_t seed) {
    Play(track, Note{.start = at, .length = 0.18, .wave = Wave::Noise, .gain = 0.6f * gain, .attack = 0.001,
                     .decay = 0.06, .release = 0.03, .highpassHz = 1200, .seed = seed});
    Play(track, Note{.start = at, .length = 0.1, .freq = 200, .freqEnd = 160, .wave = Wave::Triangle,
                     .gain = 0.5f * gain, .attack = 0.001, .decay = 0.04, .release = 0.02});
}

void Hat(Track& track, double at, float gain, uint32_t seed) {
    Play(track, Note{.start = at, .length = 0.05, .wave = Wave::Noise, .gain = 0.35f * gain, .attack = 0.0005,
                     .decay = 0.015, .release = 0.01, .highpassHz = 7000, .seed = seed});
}

float PeakDb(const std::vector<float>& samples) {
    float peak = 0.f;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak > 0 ? 20.f * std::log10(peak) : -200.f;
}

float RmsDb(const std::vector<float>& samples) {
    double sum = 0.0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    const double rms = samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
    return rms > 0 ? static_cast<float>(20.0 * std::log10(rms)) : -200.f;
}

// Slides a window of 2205 samples in hops of 441 and keeps the highest mean square. That is a
// power, so the factor is 10 where RmsDb has 20. A clip no longer than one window is measured
// whole.
float ShortTermDb(const std::vector<float>& samples) {
    const size_t window = kRate / 20, hop = kRate / 100;
    if (samples.size() <= window) return RmsDb(samples);
    double best = 0.0;
    for (size_t start = 0; start + window <= samples.size(); start += hop) {
        double sum = 0.0;
        for (size_t i = start; i < start + window; ++i) sum += static_cast<double>(samples[i]) * samples[i];
        best = std::max(best, sum / static_cast<double>(window));
    }
    return best > 0 ? static_cast<float>(10.0 * std::log10(best)) : -200.f;
}

// Decibels to a plain factor: -6 gives about 0.5.
void Gain(std::vector<float>& samples, float db) {
    const float g = std::pow(10.f, db / 20.f);
    for (float& s : samples) s *= g;
}

void FadeEdges(std::vector<float>& samples, double seconds) {
    // At most half the clip, so the two fades never overlap.
    const size_t n = std::min(samples.size() / 2, static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < n; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(n);
        samples[i] *= g;
        samples[samples.size() - 1 - i] *= g;
    }
}

std::vector<uint8_t> EncodeWav(const std::vector<float>& samples) {
    std::vector<uint8_t> out;
    out.reserve(44 + samples.size() * 2);
    // Bytes are pushed lowest first, the order WAV needs, whatever the machine's own order.
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&out](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&out](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (float s : samples) {
        // Clamping first keeps loud samples from wrapping round to the opposite sign; 0.5 becomes
        // 16384.
        const long v = std::lround(std::clamp(s, -1.f, 1.f) * 32767.f);
        u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return out;
}

}  // namespace sfx
