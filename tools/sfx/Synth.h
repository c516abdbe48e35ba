#pragma once
// The building blocks the clips are made of: oscillators, noise, envelopes, simple filters,
// a formant voice and a few drums, all written into a track of float samples. Everything
// is plain arithmetic on a fixed seed, so a clip renders to the same bytes on every build.
#include <cstdint>
#include <string>
#include <vector>

namespace sfx {

constexpr int kRate = 44100;

// A mono buffer being written. A wrapping track folds whatever runs past its end back onto
// its start, which makes a loop seamless: the tail of its last note rings into its first.
class Track {
public:
    Track(double seconds, bool wrap);
    void Add(long index, float value);
    long Index(double seconds) const { return static_cast<long>(seconds * kRate + 0.5); }
    size_t size() const { return samples_.size(); }
    double seconds() const { return static_cast<double>(samples_.size()) / kRate; }
    std::vector<float>& samples() { return samples_; }
    const std::vector<float>& samples() const { return samples_; }

private:
    std::vector<float> samples_;
    bool wrap_;
};

// Deterministic white noise in [-1, 1].
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
    float Next();
    // Uniform in [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * (Next() * 0.5f + 0.5f); }

private:
    uint32_t state_;
};

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// One sounding event: a wave at a pitch (optionally gliding), shaped by an envelope.
struct Note {
    double start = 0.0;   // seconds
    double length = 0.2;  // seconds, the release included
    double freq = 440.0;
    double freqEnd = 0.0;  // > 0: exponential glide to this pitch over the note
    Wave wave = Wave::Sine;
    float duty = 0.5f;  // square waves
    float gain = 1.f;
    double attack = 0.004;
    double decay = 0.0;  // > 0: exponential decay time constant
    double release = 0.02;
    float vibratoHz = 0.f, vibratoSemitones = 0.f;
    float fmRatio = 0.f, fmIndex = 0.f;  // sine FM: bells and mallets
    float lowpassHz = 0.f;               // one-pole low-pass, 0 = open
    float highpassHz = 0.f;              // one-pole high-pass, 0 = open
    uint32_t seed = 1;                   // noise waves
};
void Play(Track& track, const Note& note);

// Formant voice: vowels by their first three formants in Hz.
struct Vowel {
    float f1, f2, f3;
};
namespace vowel {
constexpr Vowel A{800, 1200, 2500};
constexpr Vowel E{500, 1900, 2600};
constexpr Vowel I{300, 2300, 3000};
constexpr Vowel O{500, 850, 2400};
constexpr Vowel U{330, 800, 2300};
}  // namespace vowel

struct Syllable {
    double start = 0.0, length = 0.25;
    float pitch = 220.f, pitchEnd = 0.f;  // Hz; pitchEnd > 0 glides
    Vowel from = vowel::A, to = vowel::A;
    float gain = 1.f;
    char consonant = 0;  // 's', 't', 'k', 'h', 'w' or 0: a noise or tone before the vowel
    float breath = 0.05f;
    uint32_t seed = 7;
};
void Speak(Track& track, const Syllable& s);

void Kick(Track& track, double at, float gain);
void Snare(Track& track, double at, float gain, uint32_t seed);
void Hat(Track& track, double at, float gain, uint32_t seed);

// Levels in dBFS of a full-scale square wave.
float PeakDb(const std::vector<float>& samples);
float RmsDb(const std::vector<float>& samples);
// The loudest 50 ms: how loud a short effect sounds.
float ShortTermDb(const std::vector<float>& samples);
void Gain(std::vector<float>& samples, float db);
// Short fades at both ends so a one-shot clip starts and ends without a click.
void FadeEdges(std::vector<float>& samples, double seconds);

double MidiToHz(double midi);

// 16-bit PCM mono RIFF/WAVE bytes.
std::vector<uint8_t> EncodeWav(const std::vector<float>& samples);

}  // namespace sfx
