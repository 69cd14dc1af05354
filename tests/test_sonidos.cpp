// Checks the generator's oscillators and the generated sounds: no aliasing, no offset, nothing below 30 Hz, the mix by role, no clip when sounds start together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "loudness.hpp"
#include "synth.hpp"

namespace {

constexpr double kPi = 3.141592653589793;
const std::string kAssetDir = ASSET_DIR;
const std::string kSoundTable = DEFS_DIR "/sounds.txt";

// The generated file's samples, as the mixer reads them (a canonical 44-byte header first).
std::vector<std::int16_t> read_wav(const std::string& name)
{
    constexpr std::size_t kHeaderSize = 44;
    std::ifstream file(kAssetDir + "/" + name, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> samples;
    for (std::size_t at = kHeaderSize; at + 1 < bytes.size(); at += 2)
        samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                                    static_cast<unsigned char>(bytes[at + 1]) << 8));
    return samples;
}

Rendered read_all_sounds(const SoundTable& table)
{
    Rendered sounds;
    for (const Sound& sound : table.sounds)
        sounds[sound.file] = read_wav(sound.file);
    return sounds;
}

// ---- Aliasing ----------------------------------------------------------------------------------------------

// A note alone, its pitch gliding from from_hz to to_hz.
struct NoteCase {
    const char* name;
    Wave wave;
    double from_hz, to_hz, seconds;
    friend std::ostream& operator<<(std::ostream& out, const NoteCase& c) { return out << c.name; }
};

// The body of a note is cut into frames short enough that its pitch barely moves in one; in each,
// whatever lies outside the bands its harmonics sweep is folded back from above half the sample
// rate. A four-term Blackman-Harris window keeps its own leakage 92 dB down.
constexpr std::size_t kFrame = 1024, kHop = 512;
constexpr double kMainLobeBins = 4;
constexpr double kEdgeSeconds = 0.02; // the note's ramps, left out
constexpr double kLeastAliasingDb = 60;

double aliasing_below_harmonics_db(const NoteCase& c)
{
    const Note note{c.wave, 0, c.seconds, c.from_hz, c.to_hz, 1, 0.005, 0.005, Shape::Flat};
    const Samples s = mix_notes(Sound{"note", -20, {note}});
    const double bin_hz = static_cast<double>(kSampleRate) / kFrame;
    const auto pitch = [&](std::size_t at) {
        return c.from_hz * std::pow(c.to_hz / c.from_hz, static_cast<double>(at) / (c.seconds * kSampleRate));
    };
    std::vector<double> window(kFrame);
    for (std::size_t n = 0; n < kFrame; ++n) {
        const double x = 2 * kPi * static_cast<double>(n) / kFrame;
        window[n] = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    }
    double harmonic = 0, folded = 0;
    const auto edge = static_cast<std::size_t>(kEdgeSeconds * kSampleRate);
    const auto end = static_cast<std::size_t>(c.seconds * kSampleRate); // the low cut rings on after it
    for (std::size_t from = edge; from + kFrame + edge <= end; from += kHop) {
        const double low = std::min(pitch(from), pitch(from + kFrame)), high = std::max(pitch(from), pitch(from + kFrame));
        for (std::size_t bin = 0; bin <= kFrame / 2; ++bin) {
            std::complex<double> sum = 0;
            for (std::size_t n = 0; n < kFrame; ++n)
                sum += s[from + n] * window[n] * std::polar(1.0, -2 * kPi * static_cast<double>(bin * n % kFrame) / kFrame);
            const double hz = bin * bin_hz, power = std::norm(sum), lobe = kMainLobeBins * bin_hz;
            bool on_harmonic = false;
            for (int k = 1; k * low - lobe <= kSampleRate / 2.0; ++k)
                on_harmonic = on_harmonic || (hz >= k * low - lobe && hz <= k * high + lobe);
            (on_harmonic ? harmonic : folded) += power;
        }
    }
    return 10 * std::log10(harmonic / folded);
}

class BandLimited : public testing::TestWithParam<NoteCase> {};

TEST_P(BandLimited, FoldsBackNothingWithin60Db)
{
    EXPECT_GE(aliasing_below_harmonics_db(GetParam()), kLeastAliasingDb);
}

// The sounds' own notes (the wave-cleared jingle's top note, its first, the game-over's low and
// falling ones, the shot's sweep slowed down) and each wave rising and falling fast.
INSTANTIATE_TEST_SUITE_P(Notes, BandLimited,
                         testing::Values(NoteCase{"pulse_1046", Wave::Pulse, 1046.5, 1046.5, 0.3},
                                         NoteCase{"pulse_523", Wave::Pulse, 523.25, 523.25, 0.3},
                                         NoteCase{"square_392", Wave::Square, 392, 392, 0.3},
                                         NoteCase{"square_fall_330_311", Wave::Square, 329.63, 311.13, 0.45},
                                         NoteCase{"square_sweep_1800_220", Wave::Square, 1800, 220, 1.5},
                                         NoteCase{"pulse_fall_2000_500", Wave::Pulse, 2000, 500, 1},
                                         NoteCase{"saw_rise_300_1200", Wave::Saw, 300, 1200, 1},
                                         NoteCase{"triangle_196", Wave::Triangle, 196, 196, 0.3}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The generated sounds ----------------------------------------------------------------------------------

class Generated : public testing::TestWithParam<std::string> {};

// An offset wastes headroom and thumps where a server or a sound card blocks it.
TEST_P(Generated, HasNoOffset)
{
    constexpr double kMostOffset = 0.001; // of the sound's peak
    const std::vector<std::int16_t> samples = read_wav(GetParam());
    ASSERT_FALSE(samples.empty()) << GetParam() << " is missing";
    double sum = 0;
    int peak = 0;
    for (std::int16_t s : samples) {
        sum += s;
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    EXPECT_LE(std::abs(sum / static_cast<double>(samples.size())), kMostOffset * peak);
}

// Below 30 Hz no one hears anything, through headphones or small speakers, but it takes headroom
// and thumps. The share is read from the sound's spectrum, zero-padded to kSpacing times its
// length, whose bins together hold all its energy.
TEST_P(Generated, HasNoEnergyBelow30Hz)
{
    constexpr double kLowHz = 30;
    constexpr double kMostShare = 0.001; // of the sound's energy: 30 dB down
    constexpr std::size_t kSpacing = 4;
    const std::vector<std::int16_t> samples = read_wav(GetParam());
    ASSERT_FALSE(samples.empty()) << GetParam() << " is missing";
    const std::size_t bins = kSpacing * samples.size();
    double energy = 0;
    for (std::int16_t s : samples)
        energy += static_cast<double>(s) * s;
    double low = 0;
    for (std::size_t bin = 0; bin * kSampleRate < kLowHz * bins; ++bin) {
        const std::complex<double> turn = std::polar(1.0, -2 * kPi * static_cast<double>(bin) / static_cast<double>(bins));
        std::complex<double> phase = 1, sum = 0;
        for (std::int16_t s : samples) {
            sum += static_cast<double>(s) * phase;
            phase *= turn;
        }
        low += (bin == 0 ? 1 : 2) * std::norm(sum); // the bins mirrored above half the rate too
    }
    EXPECT_LE(low / (static_cast<double>(bins) * energy), kMostShare);
}

INSTANTIATE_TEST_SUITE_P(Sounds, Generated,
                         testing::Values("acomer4.wav", "adisparo.wav", "amuerte.wav", "avolver.wav", "aover.wav",
                                         "ainit.wav", "abeep.wav"),
                         [](const auto& info) { return info.param.substr(0, info.param.find('.')); });

// The sounds that the game can start on one sample, whatever it starts them for, stay under full
// scale and under -1 dBTP between samples too, where a server's resampler and a 16-bit sink go.
// Eight shots are the burst after a pause with fire pressed through it; the table adds what else
// can share a 4096-frame mixing step.
TEST(SoundMix, WhatStartsTogetherStaysUnderOneDbBelowFullScale)
{
    constexpr double kMostTruePeak = -1;
    const SoundTable table = load_sounds(kSoundTable);
    const Rendered sounds = read_all_sounds(table);
    std::vector<Together> groups = table.together;
    groups.push_back({"eight shots", {{"adisparo.wav", 8}}});
    for (const Together& group : groups) {
        SCOPED_TRACE(group.name);
        const Samples sum = sum_together(group, sounds);
        double peak = 0;
        for (double s : sum)
            peak = std::max(peak, std::abs(s));
        EXPECT_LT(peak * 32768, kFullScale);
        EXPECT_LE(decibels(true_peak(sum, kSampleRate)), kMostTruePeak);
    }
}

// By role: the frequent shot and hit sit well under the rare jingles, the death and the game
// over; the countdown's beep, five a countdown with nothing else playing, is clear over them but
// no louder than play needs, or a countdown would outweigh a minute of play.
TEST(SoundMix, FrequentSoundsSitUnderTheRareOnes)
{
    struct Gap {
        const char* over;
        double least; // LU
    };
    constexpr Gap kGaps[] = {{"avolver.wav", 10}, {"aover.wav", 10}, {"amuerte.wav", 10}, {"abeep.wav", 4}};
    const auto loudness = [](const std::string& file) {
        const std::vector<std::int16_t> samples = read_wav(file);
        Samples s(samples.begin(), samples.end());
        for (double& x : s)
            x /= 32768;
        return measure(s, s, kSampleRate).loudest_momentary;
    };
    for (const char* frequent : {"adisparo.wav", "acomer4.wav"})
        for (const Gap& gap : kGaps) {
            SCOPED_TRACE(std::string(frequent) + " under " + gap.over);
            EXPECT_LE(loudness(frequent) + gap.least, loudness(gap.over));
        }
}

} // namespace
