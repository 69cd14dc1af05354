// Chip-style synthesis: simple oscillators with exponential pitch glides and click-free envelopes.
#include "synth.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "rng.hpp"

namespace {

// The mixer plays at most eight sounds at once, and eight can start on one sample: fire pressed
// through a countdown is all handled in the first pass of play. Each sound peaks at an eighth of
// full scale (-18 dBFS), so not even eight of the loudest together clip.
constexpr int kMixerChannels = 8;
constexpr int kFullScale = 32767;    // largest 16-bit sample
constexpr double kPeak = kFullScale / kMixerChannels; // whole samples, rounded down
constexpr double kMinRamp = 0.002;   // seconds; faster onsets or endings click
constexpr double kDecayDepth = 4.6;  // e^-4.6 = 0.01: decaying notes end 40 dB below their start
constexpr double kPulseDuty = 0.25;  // a thinner, nasal square
constexpr std::uint64_t kNoiseSeed = 0x6b69726f2d736e64ULL; // "kiro-snd"
constexpr double kTwoPi = 6.283185307179586;

// Noise is random levels drawn at the note's pitch and joined by straight lines, so low rates rumble
// instead of crackling; phase runs 0..1 between two such levels.
struct NoiseSegment {
    double from = 0, to = 0;
};

double oscillate(Wave wave, double phase, const NoiseSegment& noise)
{
    switch (wave) {
    case Wave::Sine:
        return std::sin(kTwoPi * phase);
    case Wave::Triangle:
        return 4 * std::abs(phase - 0.5) - 1;
    case Wave::Square:
        return phase < 0.5 ? 1 : -1;
    case Wave::Pulse:
        return phase < kPulseDuty ? 1 : -1;
    case Wave::Saw:
        return 2 * phase - 1;
    case Wave::Noise:
        return noise.from + (noise.to - noise.from) * phase;
    }
    return 0;
}

double envelope(const Note& note, double time, double progress)
{
    const double attack = std::max(note.attack, kMinRamp);
    const double release = std::max(note.release, kMinRamp);
    const double ramps = std::min({1.0, time / attack, (note.length - time) / release});
    const double body = note.shape == Shape::Decay ? std::exp(-kDecayDepth * progress) : 1.0;
    return ramps * body;
}

void add_note(std::vector<double>& mix, const Note& note, Rng& random)
{
    const auto first = static_cast<std::size_t>(std::lround(note.start * kSampleRate));
    const auto count = static_cast<std::size_t>(std::lround(note.length * kSampleRate));
    const double glide = note.to_hz / note.from_hz;
    double phase = 0;
    NoiseSegment noise{random.range(-1, 1), random.range(-1, 1)};
    for (std::size_t i = 0; i < count; ++i) {
        const double progress = static_cast<double>(i) / count;
        const double time = static_cast<double>(i) / kSampleRate;
        mix[first + i] += note.level * envelope(note, time, progress) * oscillate(note.wave, phase, noise);
        phase += note.from_hz * std::pow(glide, progress) / kSampleRate;
        if (phase >= 1) {
            phase -= std::floor(phase);
            noise = {noise.to, random.range(-1, 1)};
        }
    }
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

std::vector<std::int16_t> render(const Sound& sound)
{
    double seconds = 0;
    for (const Note& note : sound.notes) {
        if (std::max(note.from_hz, note.to_hz) >= kSampleRate / 2.0)
            throw std::runtime_error(sound.file + ": pitch must stay below half the sample rate");
        seconds = std::max(seconds, note.start + note.length);
    }
    std::vector<double> mix(static_cast<std::size_t>(std::lround(seconds * kSampleRate)) + 1, 0.0);

    Rng random(kNoiseSeed);
    for (const Note& note : sound.notes)
        add_note(mix, note, random);

    double loudest = 0;
    for (double sample : mix)
        loudest = std::max(loudest, std::abs(sample));
    if (loudest == 0)
        throw std::runtime_error(sound.file + " is silent");

    std::vector<std::int16_t> samples;
    samples.reserve(mix.size());
    for (double sample : mix)
        samples.push_back(static_cast<std::int16_t>(std::lround(sample / loudest * kPeak)));
    return samples;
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
