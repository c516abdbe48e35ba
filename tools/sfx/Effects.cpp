// Effects and voices: short, each with its own shape so that a player can tell them apart
// with eyes closed. Voices are a formant synthesiser's cartoon speech: the number of
// syllables, their vowels and the pitch contour carry the meaning.
#include <cmath>
#include <vector>

#include "tools/sfx/SoundBank.h"
#include "tools/sfx/Synth.h"

namespace sfx {

namespace {

using namespace vowel;

// One note gliding from f0 to f1. The release is at most 30 ms and at most 40% of the length, so a
// very short blip keeps some body: 0.05 s gets a release of 0.02 s, 0.16 s gets the full 0.03 s.
void Blip(Track& t, double at, double len, double f0, double f1, Wave w, float gain, double decay = 0.0,
          float duty = 0.5f) {
    Play(t, Note{.start = at, .length = len, .freq = f0, .freqEnd = f1, .wave = w, .duty = duty, .gain = gain,
                 .attack = 0.002, .decay = decay, .release = std::min(0.03, len * 0.4)});
}

// A bright metallic ring: the coin's voice.
void Chime(Track& t, double at, double hz, float gain, double decay = 0.25) {
    // The note's length follows from the decay, so one number sets how long the coin rings: 0.25
    // gives one second. The FM ratio is not a whole number, which puts the overtones off the
    // harmonic series and makes the tone sound like metal.
    Play(t, Note{.start = at, .length = decay * 4, .freq = hz, .gain = gain, .attack = 0.001, .decay = decay,
                 .release = 0.02, .fmRatio = 2.76f, .fmIndex = 1.2f});
    // A quiet pure tone an octave higher that dies in half the time, brightening the strike
    // without thickening the tail.
    Play(t, Note{.start = at, .length = decay * 2, .freq = hz * 2.0, .gain = gain * 0.35f, .attack = 0.001,
                 .decay = decay * 0.5, .release = 0.02});
}

// Like Chime but with a stronger modulation and no octave layer, so it sounds fuller and rings
// longer by default: a decay of 0.5 lasts two seconds.
void Bell(Track& t, double at, double hz, float gain, double decay = 0.5) {
    Play(t, Note{.start = at, .length = decay * 4, .freq = hz, .gain = gain, .attack = 0.001, .decay = decay,
                 .release = 0.05, .fmRatio = 3.5f, .fmIndex = 2.5f});
}

// Filtered noise. Mind the order of the cutoffs: low is the lowpass and high the highpass, so a
// band needs low to be the larger number; 1800 and 60 keep roughly 60 to 1800 Hz. The seed picks
// the noise, and layers that sound together are given different ones.
void Hiss(Track& t, double at, double len, float gain, float low, float high, double decay, uint32_t seed) {
    Play(t, Note{.start = at, .length = len, .wave = Wave::Noise, .gain = gain, .attack = 0.002, .decay = decay,
                 .release = std::min(0.05, len * 0.3), .lowpassHz = low, .highpassHz = high, .seed = seed});
}

// Electric crackle: sparse sharp noise ticks of random size.
void Crackle(Track& t, double from, double to, int sparks, float gain, uint32_t seed) {
    // Sparks start at random moments between from and to, in no order, and the last may ring up to
    // 30 ms past to. The noise seeds lie 13 apart, so no two sparks repeat the same burst.
    Noise rng(seed);
    for (int i = 0; i < sparks; ++i) {
        const double at = from + (to - from) * rng.Range(0.f, 1.f);
        const double len = rng.Range(0.004f, 0.03f);
        Hiss(t, at, len, gain * rng.Range(0.4f, 1.f), 0.f, rng.Range(1500.f, 5000.f), len * 0.4, seed + 13 * i + 1);
    }
}

// Syllable starts count from the beginning of the track and not from the syllable before, so
// lengthening one means moving the later ones by hand.
void Say(Track& t, std::initializer_list<Syllable> syllables) {
    for (const Syllable& s : syllables) Speak(t, s);
}

// A bleat: an "a" wobbling in pitch and level.
void Bleat(Track& t, double at, double len, float pitch, uint32_t seed) {
    // The bleat is cut into pulses 0.06 s apart, rounded down: 0.5 s gives 8. A length below 0.06
    // s gives no sound.
    const int pulses = static_cast<int>(len / 0.06);
    for (int i = 0; i < pulses; ++i) {
        // Odd pulses are 5% higher, which makes the wobble: a pitch of 380 alternates with 399.
        const float p = pitch * (1.f + 0.05f * static_cast<float>(i % 2));
        // A pulse lasts 0.075 s, 15 ms more than the spacing, so neighbours overlap and the voice
        // does not break up. The first is softer and opens with an h, as a breath before the cry.
        Speak(t, Syllable{.start = at + i * 0.06, .length = 0.075, .pitch = p, .pitchEnd = p * 0.97f, .from = E,
                          .to = A, .gain = i == 0 ? 0.7f : 1.f, .consonant = i == 0 ? 'h' : '\0',
                          .seed = seed + static_cast<uint32_t>(i)});
    }
}

// Many voices at once, each on its own pitch and moment.
void Crowd(Track& t, double len, bool laughing, uint32_t seed) {
    Noise rng(seed);
    // Fourteen voices add up on the same track, which is why their gains are kept near 0.2. Pitch
    // and start are drawn anew for each voice so that they do not merge into one.
    for (int v = 0; v < 14; ++v) {
        const float pitch = rng.Range(140.f, 420.f);
        const double start = rng.Range(0.f, 0.25f);
        if (laughing) {
            // Each voice laughs at its own rate, so the voices drift in and out of step as a real
            // crowd does.
            const double rate = rng.Range(0.16f, 0.22f);
            for (double at = start; at + 0.15 < len * 0.85; at += rate)
                Speak(t, Syllable{.start = at, .length = 0.13, .pitch = pitch, .pitchEnd = pitch * 0.9f, .from = A,
                                  .to = A, .gain = 0.22f, .consonant = 'h', .breath = 0.2f,
                                  .seed = static_cast<uint32_t>(seed + v * 31 + static_cast<int>(at * 100))});
        } else {
            // Without laughter a voice is one long call whose pitch rises by 10 to 40% and which
            // covers 60 to 85% of the clip.
            Speak(t, Syllable{.start = start, .length = len * rng.Range(0.6f, 0.85f), .pitch = pitch,
                              .pitchEnd = pitch * rng.Range(1.1f, 1.4f), .from = O, .to = U, .gain = 0.2f,
                              .consonant = 'w', .breath = 0.25f, .seed = seed + static_cast<uint32_t>(v)});
        }
    }
    // Clapping under the cheer; a murmur under the laugh.
    for (int c = 0; c < (laughing ? 0 : 40); ++c) {
        // Claps start within the first 85% of the clip, leaving the end to die away.
        const double at = rng.Range(0.05f, static_cast<float>(len) * 0.85f);
        Hiss(t, at, 0.03, 0.35f, 6000.f, 800.f, 0.01, seed + 500 + static_cast<uint32_t>(c));
    }
    // Runs under the whole clip at very low gain to fill the gaps between laughs. The seed offsets
    // of 500 and 900 keep claps and murmur on noise of their own.
    if (laughing) Hiss(t, 0.0, len, 0.05f, 900.f, 200.f, 0.0, seed + 900);
}

// The time given is the launch; the burst comes 0.6 s later and the crackle lasts until 1.4 s
// after the launch.
void Firework(Track& t, double at, double pitch, uint32_t seed) {
    // The rising whistle climbs to 2.2 times its pitch, so 500 ends at 1100 Hz. Its length has to
    // match the burst's delay below.
    Play(t, Note{.start = at, .length = 0.6, .freq = pitch, .freqEnd = pitch * 2.2, .gain = 0.25f, .attack = 0.05,
                 .release = 0.05, .vibratoHz = 12.f, .vibratoSemitones = 0.3f});
    // The bang is two layers struck together, a noise burst and a deep falling sine, with the
    // sparks following a tenth of a second later.
    Hiss(t, at + 0.6, 0.5, 0.9f, 1800.f, 60.f, 0.12, seed);
    Blip(t, at + 0.6, 0.4, 90, 40, Wave::Sine, 0.8f, 0.12);
    Crackle(t, at + 0.7, at + 1.4, 40, 0.5f, seed + 1);
}

// Two notes, the second about a fourth higher. The chime starts 5 ms before the blip ends, so
// there is no gap between them.
void Coin(Track& t, double at, float gain) {
    Blip(t, at, 0.07, 988, 988, Wave::Square, gain * 0.5f);
    Chime(t, at + 0.065, 1319, gain, 0.12);
}

}  // namespace

// Renders one effect as samples for a clip of L seconds. Some effects scale their timing with L
// and others use fixed times, so a shorter clip can cut the latter off. Noise seeds are constants,
// chosen apart per effect, so a type does not change its noise from call to call.
std::vector<float> RenderEffect(SoundType type, double L, bool loop) {
    Track t(L, loop);
    switch (type) {
        case SoundType::Click:
            Blip(t, 0, 0.05, 1400, 900, Wave::Sine, 0.8f, 0.02);
            // Ten milliseconds of high noise give the click its edge; the sine beneath gives it a
            // body.
            Hiss(t, 0, 0.01, 0.3f, 0.f, 3000.f, 0.003, 3);
            break;
        // Eight ticks at L / 8 put the last at 7/8 of the clip, so the step across the loop's seam
        // is as long as the others. An even count also keeps the two notes alternating there.
        case SoundType::CoinLoop:
            // Counting ticks, two notes apart, an exact number per loop.
            for (int i = 0; i < 8; ++i) Chime(t, i * L / 8, i % 2 ? 1760 : 1480, 0.6f, 0.04);
            break;
        case SoundType::InGameGainCoin: Coin(t, 0, 1.f); break;
        case SoundType::PurchaseCharacter: {
            // A rising C major chord, one note every 0.1 s; the bell then repeats its top note at
            // 0.4 s, exactly when a fifth note would fall.
            const double notes[] = {523.25, 659.25, 783.99, 1046.5};
            for (int i = 0; i < 4; ++i) Chime(t, i * 0.1, notes[i], 0.7f, 0.18);
            Bell(t, 0.4, 1046.5, 0.5f, 0.35);
            Crackle(t, 0.45, 1.0, 25, 0.15f, 17);
            break;
        }
        // Two sagging square notes, the second lower and longer, so the loss is heard as a
        // downward step.
        case SoundType::LeakGold:
            Blip(t, 0, 0.16, 220, 200, Wave::Square, 0.4f, 0.0, 0.3f);
            Blip(t, 0.2, 0.26, 175, 150, Wave::Square, 0.4f, 0.0, 0.3f);
            break;
        case SoundType::CoinGain1:
        case SoundType::CoinGain2: {
            // Both variants share one recipe; the big one has 18 coins and not 10, and reaches
            // higher.
            const bool big = type == SoundType::CoinGain2;
            Noise rng(big ? 23 : 19);
            const int coins = big ? 18 : 10;
            // The starts cover the first 70% of the clip, whatever the number of coins, which
            // leaves time for the last ones to ring out.
            for (int i = 0; i < coins; ++i)
                Chime(t, i * (L * 0.7 / coins), rng.Range(1200.f, big ? 2600.f : 2000.f), 0.45f, 0.1);
            break;
        }
        case SoundType::CoinReward1:
        case SoundType::CoinReward2: {
            const bool big = type == SoundType::CoinReward2;
            const double chord[] = {523.25, 659.25, 783.99, 1046.5, 1318.5};
            // The small reward uses the first three notes of the chord, the big one all five and a
            // coin on top. Starts 40 ms apart make it a strum and not a single hit.
            const int tones = big ? 5 : 3;
            for (int i = 0; i < tones; ++i) Bell(t, i * 0.04, chord[i], 0.35f, big ? 0.45 : 0.3);
            if (big) Coin(t, 0.25, 0.6f);
            break;
        }
        // Two equal, flat notes: nothing rises, in contrast to the upgrade sound below.
        case SoundType::AlreadyMaxBuff:
            Blip(t, 0, 0.12, 330, 330, Wave::Triangle, 0.8f);
            Blip(t, 0.2, 0.12, 330, 330, Wave::Triangle, 0.8f);
            break;
        case SoundType::UpgradeBuff:
            // Climbs two octaves in 0.45 s; the chime comes in 30 ms before the end, so the rise
            // seems to land on it.
            Play(t, Note{.start = 0, .length = 0.45, .freq = 300, .freqEnd = 1200, .wave = Wave::Square, .duty = 0.25f,
                         .gain = 0.25f, .attack = 0.01, .release = 0.05, .lowpassHz = 4000.f});
            Chime(t, 0.42, 1568, 0.7f, 0.15);
            break;
        // The hum has no attack and no release, because a fade at either end would be heard as a
        // dip at every turn of the loop. At 100 Hz the cycles come out whole when L is a multiple
        // of 0.01 s.
        case SoundType::ElectricLoop:
            // A mains hum (a whole number of cycles per loop) with sparks over it.
            Play(t, Note{.start = 0, .length = L, .freq = 100, .wave = Wave::Saw, .gain = 0.12f, .attack = 0.0,
                         .release = 0.0, .lowpassHz = 700.f});
            Crackle(t, 0, L, 60, 0.6f, 29);
            break;
        // Sparks build up for 0.3 s, then the discharge strikes with three layers at the same
        // moment: a falling saw, a broad noise and a deep thump. Their start times have to move
        // together.
        case SoundType::ElectricOnce:
            Crackle(t, 0, 0.3, 30, 0.6f, 31);
            Play(t, Note{.start = 0.3, .length = 0.5, .freq = 1800, .freqEnd = 80, .wave = Wave::Saw, .gain = 0.5f,
                         .attack = 0.001, .decay = 0.2, .release = 0.05, .lowpassHz = 6000.f});
            Hiss(t, 0.3, 1.0, 1.f, 2500.f, 40.f, 0.25, 37);
            Blip(t, 0.3, 0.6, 70, 35, Wave::Sine, 0.9f, 0.25);
            break;
        case SoundType::FreezeIn:
            // Six bells step down by 180 Hz, from 2637 to 1737, while high noise lies over them.
            for (int i = 0; i < 6; ++i) Bell(t, i * 0.06, 2637 - i * 180, 0.3f, 0.15);
            Hiss(t, 0, 0.7, 0.25f, 0.f, 5000.f, 0.25, 41);
            break;
        // The opposite of freezing: cracking first, then a tone that rises from 600 to 1500 Hz and
        // begins before the cracks have ended.
        case SoundType::FreezeOut:
            Crackle(t, 0, 0.25, 20, 0.9f, 43);
            Play(t, Note{.start = 0.15, .length = 0.4, .freq = 600, .freqEnd = 1500, .gain = 0.4f, .attack = 0.02,
                         .release = 0.1, .fmRatio = 1.5f, .fmIndex = 1.f});
            break;
        case SoundType::PlayerExplosion:
            // The noise lasts the whole clip and carries the sound; the sine gives the blow and
            // the crackle the debris.
            Hiss(t, 0, L, 1.f, 1200.f, 30.f, 0.35, 47);
            Blip(t, 0, 0.8, 110, 30, Wave::Sine, 1.f, 0.3);
            Crackle(t, 0.1, 0.9, 30, 0.4f, 53);
            break;
        case SoundType::PlayerFalling:
            // A whistle down, then the dull thud of the ground.
            Play(t, Note{.start = 0, .length = 1.3, .freq = 900, .freqEnd = 180, .wave = Wave::Triangle,
                         .gain = 0.45f, .attack = 0.02, .release = 0.1, .vibratoHz = 7.f, .vibratoSemitones = 0.4f});
            // The thud and its noise start at 1.3 s, the length of the whistle; if one changes,
            // the others must follow.
            Blip(t, 1.3, 0.4, 85, 45, Wave::Sine, 1.f, 0.12);
            Hiss(t, 1.3, 0.3, 0.6f, 500.f, 0.f, 0.08, 59);
            break;
        case SoundType::PlayerKnockback:
            Blip(t, 0, 0.25, 320, 110, Wave::Sine, 0.9f, 0.1);
            Hiss(t, 0, 0.05, 0.4f, 3000.f, 300.f, 0.02, 61);
            break;
        case SoundType::PlayerYehoo1:
            // The second syllable jumps up and then falls, which is what makes it a cheer.
            Say(t, {{.start = 0, .length = 0.3, .pitch = 260, .pitchEnd = 340, .from = I, .to = E, .consonant = 'h'},
                    {.start = 0.3, .length = 0.55, .pitch = 380, .pitchEnd = 300, .from = O, .to = U, .consonant = 'h'}});
            break;
        case SoundType::PlayerYehoo2:
            Say(t, {{.start = 0, .length = 0.25, .pitch = 300, .pitchEnd = 360, .from = E, .to = A, .consonant = 'h'},
                    {.start = 0.28, .length = 0.65, .pitch = 420, .pitchEnd = 260, .from = U, .to = U,
                     .consonant = 'w'}});
            break;
        case SoundType::SheepCatch1:
        case SoundType::SheepCatch2:
        case SoundType::SheepCatch3:
        case SoundType::SheepCatch4:
        case SoundType::SheepCatch5: {
            // The offset from the first variant picks the pitch, so the five enumerators must stay
            // consecutive and in this order; otherwise the index leaves the table.
            const int v = static_cast<int>(type) - static_cast<int>(SoundType::SheepCatch1);
            const float pitches[] = {380, 430, 340, 470, 400};
            Bleat(t, 0.0, L * 0.85, pitches[v], 70 + static_cast<uint32_t>(v) * 9);
            break;
        }
        case SoundType::PimbleYehoo1:
        case SoundType::PimbleYehoo2:
        case SoundType::PimbleYehoo3:
        case SoundType::PimbleYehoo4:
        case SoundType::PimbleYehoo5: {
            // Variants are told apart by pitch, from 480 up to 660 in steps of 45, and by the
            // vowel the second syllable ends on. This too relies on consecutive enumerators.
            const int v = static_cast<int>(type) - static_cast<int>(SoundType::PimbleYehoo1);
            const float p = 480.f + 45.f * static_cast<float>(v);
            const Vowel ends[] = {U, I, O, E, A};
            // Times are shares of L: the first syllable ends at 0.35 and the second runs from 0.36
            // to 0.91, so the word fits a clip of whatever length.
            Say(t, {{.start = 0, .length = L * 0.35, .pitch = p, .pitchEnd = p * 1.25f, .from = I, .to = A,
                     .consonant = 'w'},
                    {.start = L * 0.36, .length = L * 0.55, .pitch = p * 1.35f, .pitchEnd = p * 0.8f, .from = O,
                     .to = ends[v], .consonant = 'h'}});
            break;
        }
        case SoundType::Ouch1:
        case SoundType::Ouch2:
        case SoundType::Ouch3:
        case SoundType::Ouch4:
        case SoundType::Ouch5: {
            const int v = static_cast<int>(type) - static_cast<int>(SoundType::Ouch1);
            // The base pitch drops by 25 per variant, from 330 to 230. The cry falls from 1.3 to
            // 0.75 times that, so the first goes from 429 to about 248.
            const float p = 330.f - 25.f * static_cast<float>(v);
            Say(t, {{.start = 0, .length = L * 0.85, .pitch = p * 1.3f, .pitchEnd = p * 0.75f, .from = A,
                     .to = v % 2 ? U : O, .consonant = v == 2 ? 'k' : '\0'}});
            break;
        }
        // No beat starts in the last 0.1 s, so a 0.06 s knock is not cut off at the end. With L =
        // 2 the beats fall at 0, 0.5, 1 and 1.5.
        case SoundType::TicTok:
            // A woodblock every half second, tick then tock, to the clip's end.
            for (int i = 0; i * 0.5 < L - 0.1; ++i) {
                Blip(t, i * 0.5, 0.06, i % 2 ? 1250 : 1700, i % 2 ? 1150 : 1600, Wave::Sine, 0.9f, 0.015);
                Hiss(t, i * 0.5, 0.01, 0.3f, 0.f, 4000.f, 0.003, 67 + static_cast<uint32_t>(i));
            }
            break;
        // The three jumps share a length of 0.16 s and a rising glide; register and waveform tell
        // the jumper.
        case SoundType::JumpPlayer:
            Blip(t, 0, 0.16, 330, 780, Wave::Square, 0.35f, 0.0, 0.25f);
            break;
        case SoundType::JumpEnemy:
            Blip(t, 0, 0.16, 190, 420, Wave::Triangle, 0.9f);
            break;
        case SoundType::JumpSheep:
            // The fast vibrato makes nearly five swings in 0.16 s, which turns the hop into a tiny
            // bleat.
            Play(t, Note{.start = 0, .length = 0.16, .freq = 560, .freqEnd = 900, .gain = 0.8f, .attack = 0.003,
                         .release = 0.04, .vibratoHz = 30.f, .vibratoSemitones = 0.8f});
            break;
        case SoundType::VoiceExcellent:
            // The syllables follow without gaps and the middle one is highest, giving the word its
            // stress.
            Say(t, {{.start = 0, .length = 0.3, .pitch = 200, .pitchEnd = 230, .from = E, .to = E, .consonant = 'k'},
                    {.start = 0.3, .length = 0.35, .pitch = 260, .pitchEnd = 250, .from = E, .to = E, .consonant = 's'},
                    {.start = 0.65, .length = 0.45, .pitch = 230, .pitchEnd = 170, .from = E, .to = E,
                     .consonant = 't'}});
            break;
        case SoundType::VoiceGo1:
            Say(t, {{.start = 0, .length = 0.7, .pitch = 240, .pitchEnd = 190, .from = O, .to = U, .consonant = 'k'}});
            break;
        case SoundType::VoiceGo2:
            // A short syllable leads into the same vowel glide as the other variant, 20 ms after
            // it ends.
            Say(t, {{.start = 0, .length = 0.25, .pitch = 220, .pitchEnd = 240, .from = E, .to = E, .consonant = 'h'},
                    {.start = 0.27, .length = 0.55, .pitch = 260, .pitchEnd = 200, .from = O, .to = U,
                     .consonant = 'k'}});
            break;
        case SoundType::VoiceLoser:
            // Nearly level, then a long fall to 130: the drop carries the disappointment.
            Say(t, {{.start = 0, .length = 0.4, .pitch = 210, .pitchEnd = 200, .from = U, .to = U, .consonant = 'w'},
                    {.start = 0.42, .length = 0.5, .pitch = 190, .pitchEnd = 130, .from = E, .to = A,
                     .consonant = 's'}});
            break;
        case SoundType::VoiceOhNo:
            // The first syllable has no consonant, so it opens straight on the vowel; both fall in
            // pitch.
            Say(t, {{.start = 0, .length = 0.4, .pitch = 250, .pitchEnd = 230, .from = O, .to = U},
                    {.start = 0.45, .length = 0.5, .pitch = 230, .pitchEnd = 150, .from = O, .to = U,
                     .consonant = 'w'}});
            break;
        case SoundType::VoiceThanks:
            Say(t, {{.start = 0, .length = 0.45, .pitch = 240, .pitchEnd = 280, .from = A, .to = E, .consonant = 't'},
                    {.start = 0.47, .length = 0.5, .pitch = 260, .pitchEnd = 210, .from = I, .to = U,
                     .consonant = 'k'}});
            break;
        case SoundType::VoiceTryAgain:
            Say(t, {{.start = 0, .length = 0.4, .pitch = 230, .pitchEnd = 250, .from = A, .to = I, .consonant = 't'},
                    {.start = 0.42, .length = 0.25, .pitch = 220, .pitchEnd = 220, .from = A, .to = A},
                    {.start = 0.68, .length = 0.5, .pitch = 250, .pitchEnd = 190, .from = E, .to = E,
                     .consonant = 'k'}});
            break;
        case SoundType::VoiceYouAreTheWinner:
            // Gaps of 10 to 30 ms separate the words. The pitch climbs to its peak at the fourth
            // syllable, and the last and longest one brings it down.
            Say(t, {{.start = 0, .length = 0.3, .pitch = 220, .pitchEnd = 230, .from = I, .to = U},
                    {.start = 0.32, .length = 0.25, .pitch = 230, .pitchEnd = 230, .from = A, .to = A},
                    {.start = 0.58, .length = 0.22, .pitch = 230, .pitchEnd = 240, .from = E, .to = E, .consonant = 't'},
                    {.start = 0.82, .length = 0.35, .pitch = 280, .pitchEnd = 300, .from = I, .to = I, .consonant = 'w'},
                    {.start = 1.2, .length = 0.55, .pitch = 300, .pitchEnd = 200, .from = E, .to = A}});
            break;
        case SoundType::VoiceYouWin1:
            Say(t, {{.start = 0, .length = 0.35, .pitch = 230, .pitchEnd = 250, .from = I, .to = U},
                    {.start = 0.38, .length = 0.6, .pitch = 300, .pitchEnd = 220, .from = I, .to = I,
                     .consonant = 'w'}});
            break;
        case SoundType::VoiceYouWin2:
            // Ends on a rising pitch, 340 to 380, where the first variant falls from 300 to 220.
            Say(t, {{.start = 0, .length = 0.3, .pitch = 260, .pitchEnd = 280, .from = I, .to = U},
                    {.start = 0.33, .length = 0.75, .pitch = 340, .pitchEnd = 380, .from = I, .to = I,
                     .consonant = 'w'}});
            break;
        case SoundType::RouletteLoop:
            // Twelve clicks at L / 12 keep an even step across the loop's seam.
            for (int i = 0; i < 12; ++i) {
                Blip(t, i * L / 12, 0.03, 2100, 1900, Wave::Square, 0.35f, 0.008, 0.4f);
                Hiss(t, i * L / 12, 0.012, 0.3f, 0.f, 3500.f, 0.004, 79 + static_cast<uint32_t>(i));
            }
            break;
        case SoundType::RouletteImpact:
            Blip(t, 0, 0.2, 160, 70, Wave::Sine, 1.f, 0.07);
            Chime(t, 0.02, 1568, 0.7f, 0.18);
            break;
        case SoundType::AudienceBhoos: Crowd(t, L, false, 83); break;
        case SoundType::AudienceHahaha: Crowd(t, L, true, 89); break;
        case SoundType::ResultFirework:
            // The second rocket starts at 1.2 s with a higher whistle, while the first is still
            // crackling; its own sparks last until about 2.6 s.
            Firework(t, 0.0, 500, 97);
            Firework(t, 1.2, 650, 101);
            break;
        case SoundType::LuckyBox:
            // A roll of sixteen hits 45 ms apart that swells from a gain of 0.3 to 0.9. The last
            // falls at 0.675 s, just before the bells at 0.75 s.
            for (int i = 0; i < 16; ++i) Snare(t, i * 0.045, 0.3f + 0.04f * static_cast<float>(i), 103 + i);
            // Each bell is four semitones above the one before, a factor of about 1.26, so the
            // fifth reaches about 1976 Hz. Dividing by 12.0 keeps the exponent fractional; integer
            // division would flatten the first three steps.
            for (int i = 0; i < 5; ++i) Bell(t, 0.75 + i * 0.07, 783.99 * std::pow(2.0, i * 4 / 12.0), 0.4f, 0.3);
            Crackle(t, 0.8, 1.6, 30, 0.12f, 107);
            break;
        // A type without a case adds nothing to the track and is returned as it stands.
        default: break;
    }
    // Takes the buffer out of the track without copying it, so the track must not be used after
    // this.
    std::vector<float> out = std::move(t.samples());
    // A fade of 2 ms stops a one-shot from clicking when it begins or ends away from zero. Loops
    // are left alone, as the fade would make a gap at the seam.
    if (!loop) FadeEdges(out, 0.002);
    return out;
}

}  // namespace sfx
