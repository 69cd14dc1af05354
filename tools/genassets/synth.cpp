// synth.cpp -- chip-style sounds: band-limited oscillators with exponential pitch glides and click-free envelopes.
#include "synth.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "rng.hpp"

namespace {

constexpr double kMinRamp = 0.002;   // seconds; faster onsets or endings click
constexpr double kDecayDepth = 4.6;  // e^-4.6 = 0.01: decaying notes end 40 dB below their start
constexpr double kPulseDuty = 0.25;  // a thinner, nasal square
constexpr std::uint64_t kNoiseSeed = 0x6b69726f2d736e64ULL; // "kiro-snd"
constexpr double kPi = 3.141592653589793;
// Harmonics fade out between these, so none reaches half the sample rate and folds back, and a
// gliding note's partials come and go smoothly instead of clicking in.
constexpr double kBandKnee = 8500, kBandTop = 10000; // Hz
constexpr double kStep = 1.0 / 32768;                // of a 16-bit sample, full scale 1
constexpr double kLoudnessTolerance = 0.05;          // LU between the defined and the rendered

// Noise is random levels drawn at the note's pitch and joined by straight lines, so low rates rumble
// instead of crackling; phase runs 0..1 between two such levels.
struct NoiseSegment {
    double from = 0, to = 0;
};

double band_gain(double hz)
{
    if (hz <= kBandKnee)
        return 1;
    if (hz >= kBandTop)
        return 0;
    return 0.5 + 0.5 * std::cos(kPi * (hz - kBandKnee) / (kBandTop - kBandKnee));
}

// The wave as a sum of its harmonics below the band's top, each a power of e^(i 2 pi phase):
// square and triangle have the odd ones, at 1/k and 1/k^2; a saw all, at 1/k; a pulse is a saw
// less the same saw delayed by the duty, which leaves out its offset.
double oscillate(Wave wave, double phase, double hz, const NoiseSegment& noise)
{
    if (wave == Wave::Noise)
        return noise.from + (noise.to - noise.from) * phase;
    const std::complex<double> turn = std::polar(1.0, 2 * kPi * phase), delay = std::polar(1.0, -2 * kPi * kPulseDuty);
    std::complex<double> harmonic = 1, delayed = 1;
    double sum = 0;
    for (int k = 1; k * hz < kBandTop; ++k) {
        harmonic *= turn;
        delayed *= delay;
        const double gain = band_gain(k * hz);
        switch (wave) {
        case Wave::Sine:
            return gain * harmonic.imag();
        case Wave::Triangle:
            if (k % 2)
                sum += gain * 8 / (kPi * kPi * k * k) * harmonic.real();
            break;
        case Wave::Square:
            if (k % 2)
                sum += gain * 4 / (kPi * k) * harmonic.imag();
            break;
        case Wave::Pulse:
            sum += gain * 2 / (kPi * k) * (harmonic.imag() - (harmonic * delayed).imag());
            break;
        case Wave::Saw:
            sum -= gain * 2 / (kPi * k) * harmonic.imag();
            break;
        case Wave::Noise:
            break;
        }
    }
    return sum;
}

double envelope(const Note& note, double time, double progress)
{
    const double attack = std::max(note.attack, kMinRamp);
    const double release = std::max(note.release, kMinRamp);
    const double ramps = std::min({1.0, time / attack, (note.length - time) / release});
    const double body = note.shape == Shape::Decay ? std::exp(-kDecayDepth * progress) : 1.0;
    return ramps * body;
}

void add_note(Samples& mix, const Note& note, Rng& random)
{
    const auto first = static_cast<std::size_t>(std::lround(note.start * kSampleRate));
    const auto count = static_cast<std::size_t>(std::lround(note.length * kSampleRate));
    const double glide = note.to_hz / note.from_hz;
    double phase = 0;
    NoiseSegment noise{random.range(-1, 1), random.range(-1, 1)};
    for (std::size_t i = 0; i < count; ++i) {
        const double progress = static_cast<double>(i) / count;
        const double time = static_cast<double>(i) / kSampleRate;
        const double hz = note.from_hz * std::pow(glide, progress);
        mix[first + i] += note.level * envelope(note, time, progress) * oscillate(note.wave, phase, hz, noise);
        phase += hz / kSampleRate;
        if (phase >= 1) {
            phase -= std::floor(phase);
            noise = {noise.to, random.range(-1, 1)};
        }
    }
}

// Nothing below the low cut-off is heard, through headphones or small speakers, yet it takes
// headroom and thumps: a fourth-order Butterworth high-pass takes it away, offset included, and
// the sound runs on until the filter's own ringing has died away, then closes without a click.
void cut_lows(Samples& mix)
{
    constexpr double kLowCut = 40;               // Hz: -10 dB at 30 Hz, -24 dB at 20 Hz
    constexpr double kButterworthQ[] = {0.5412, 1.3066};
    constexpr double kRingSeconds = 0.1;         // the slowest pole falls by 60 dB in that time
    mix.resize(mix.size() + static_cast<std::size_t>(kRingSeconds * kSampleRate), 0.0);
    for (double q : kButterworthQ) {
        Biquad section = high_pass(kLowCut, q, kSampleRate);
        for (double& x : mix)
            x = section.step(x);
    }
    const auto ramp = static_cast<std::size_t>(kMinRamp * kSampleRate);
    for (std::size_t i = 0; i < ramp; ++i)
        mix[mix.size() - 1 - i] *= static_cast<double>(i) / ramp;
}

double loudest_momentary(const Samples& mono)
{
    return measure(mono, mono, kSampleRate).loudest_momentary;
}

void put_tag(std::vector<std::uint8_t>& out, const char (&tag)[5])
{
    out.insert(out.end(), tag, tag + 4);
}

void put_le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

Samples mix_notes(const Sound& sound)
{
    double seconds = 0;
    for (const Note& note : sound.notes) {
        if (std::max(note.from_hz, note.to_hz) >= (note.wave == Wave::Noise ? kSampleRate / 2.0 : kBandTop))
            throw std::runtime_error(sound.file + ": a note's pitch must stay below " +
                                     (note.wave == Wave::Noise ? "half the sample rate" : "the band's top, 10 kHz"));
        seconds = std::max(seconds, note.start + note.length);
    }
    Samples mix(static_cast<std::size_t>(std::lround(seconds * kSampleRate)) + 1, 0.0);
    Rng random(kNoiseSeed);
    for (const Note& note : sound.notes)
        add_note(mix, note, random);
    cut_lows(mix);
    return mix;
}

std::vector<std::int16_t> render(const Sound& sound)
{
    Samples mix = mix_notes(sound);
    const double loudness = loudest_momentary(mix);
    if (!std::isfinite(loudness))
        throw std::runtime_error(sound.file + " is silent: all its notes lie above the band's top");
    const double gain = std::pow(10, (sound.loudness - loudness) / 20);
    std::vector<std::int16_t> samples;
    samples.reserve(mix.size());
    Samples played;
    for (double sample : mix) {
        const long level = std::lround(sample * gain / kStep);
        if (std::abs(level) > kFullScale)
            throw std::runtime_error(sound.file + ": at " + std::to_string(sound.loudness) +
                                     " LUFS it would clip alone; ask less of it");
        samples.push_back(static_cast<std::int16_t>(level));
        played.push_back(static_cast<double>(level) * kStep);
    }
    if (std::abs(loudest_momentary(played) - sound.loudness) > kLoudnessTolerance)
        throw std::runtime_error(sound.file + " is too quiet to be set to its loudness in 16 bits");
    // The low cut's ringing ends in silence long before the room it was given: the sound ends at
    // its last sample that is not.
    while (!samples.empty() && samples.back() == 0)
        samples.pop_back();
    return samples;
}

Samples sum_together(const Together& together, const Rendered& sounds)
{
    Samples sum;
    for (const auto& [file, count] : together.sounds) {
        const std::vector<std::int16_t>& samples = sounds.at(file);
        sum.resize(std::max(sum.size(), samples.size()), 0.0);
        for (std::size_t i = 0; i < samples.size(); ++i)
            sum[i] += count * samples[i] * kStep;
    }
    return sum;
}

void check_together(const SoundTable& table, const Rendered& sounds)
{
    for (const Together& together : table.together) {
        const double peak = decibels(true_peak(sum_together(together, sounds), kSampleRate));
        if (peak > kCeiling) {
            std::ostringstream message;
            message.precision(3);
            message << "sounds started together as in '" << together.name << "' reach " << peak << " dBTP, over the ceiling of "
                    << kCeiling << " dBTP: lower their loudness";
            throw std::runtime_error(message.str());
        }
    }
}

void write_wav(const std::string& path, const std::vector<std::int16_t>& samples)
{
    constexpr std::uint32_t kFmtChunkSize = 16;
    constexpr std::uint32_t kPcm = 1;
    constexpr std::uint32_t kChannels = 1;
    constexpr std::uint32_t kBytesPerSample = 2;
    constexpr std::uint32_t kBitsPerSample = 8 * kBytesPerSample;
    constexpr std::uint32_t kHeaderAfterRiffSize = 36; // the 44-byte header less "RIFF" and the size field

    const auto data_size = static_cast<std::uint32_t>(samples.size() * kBytesPerSample);
    std::vector<std::uint8_t> out;
    put_tag(out, "RIFF");
    put_le(out, kHeaderAfterRiffSize + data_size, 4);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_le(out, kFmtChunkSize, 4);
    put_le(out, kPcm, 2);
    put_le(out, kChannels, 2);
    put_le(out, kSampleRate, 4);
    put_le(out, kSampleRate * kChannels * kBytesPerSample, 4);
    put_le(out, kChannels * kBytesPerSample, 2);
    put_le(out, kBitsPerSample, 2);
    put_tag(out, "data");
    put_le(out, data_size, 4);
    for (std::int16_t sample : samples)
        put_le(out, static_cast<std::uint16_t>(sample), kBytesPerSample);

    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file)
        throw std::runtime_error(path + ": write failed");
}
