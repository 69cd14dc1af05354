// oido.cpp -- what a player heard: a recording of the sound server's output, timed, and the game's sounds found in it
// Usage: oido graba RAW TIMES
//          copies standard input (16-bit stereo at 22050 Hz, as parecord gives it) to RAW and
//          notes in TIMES, for each read, how many frames had come and when (microseconds since
//          the epoch), so that a frame's time can be told
//        oido escucha SOUNDS RAW TIMES BEEPS BURST STARTED_MS PRESS_MS...
//          finds the countdown's beeps, shots and hits in the recording from STARTED_MS (when the
//          game was started, milliseconds since the epoch) on; checks that the
//          countdown's BEEPS beeps come before the first press, then BURST shots on one sample
//          (fire pressed through the countdown), and that each press (when the key was sent)
//          gave exactly one shot sound, whole and at its file's level; prints each press's
//          key-to-sound delay
//        oido sonidos WAV...
//          a table of each sound's length, peak, true peak and loudest momentary loudness
//        oido nivel RAW FORMAT RATE
//          the loudness of a stereo recording of a sink's own samples (s16le or float32le, as
//          parecord names them): fails unless it is -20 to -16 LUFS integrated, at most -1 dBTP
//          and never at full scale
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "loudness.hpp"

namespace {

constexpr double kRate = 22050;          // the game's sounds and the recording
constexpr int kChannels = 2;
constexpr std::size_t kWavHeader = 44;   // the canonical header the generator writes
constexpr double kFullScale = 32768;

// A sound is taken as heard where the recording holds at least this much of it; the level of
// each quarter of a heard shot or beep must be within kLevel of its file's, so a sound cut
// short, doubled or at another level shows.
constexpr double kLeast = 0.4;
constexpr double kLevel = 0.2;
constexpr int kQuarters = 4;
constexpr double kMostDelayMs = 1000;    // a bound for a sound that never came, not a pace
// One a second, each in a 4096-frame chunk, on a machine that may be busy.
constexpr double kLeastBeepGapMs = 700, kMostBeepGapMs = 1600;
constexpr double kLeastBurst = 2.5;      // a find this loud is several shots together
// A server's resampler slips against so loud a sum over its length: its quarters fade by up to a
// third, and what it leaves is found beside it, within its length, as weak shots of no press.
constexpr double kBurstLevel = 0.4;
constexpr int kMostSounds = 200;          // far more than a run plays: a bound on the search

using Signal = std::vector<double>;

std::vector<char> read_all(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "oido: cannot read %s\n", path.c_str());
        std::exit(2);
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

double sample_at(const std::vector<char>& bytes, std::size_t at)
{
    const auto low = static_cast<unsigned char>(bytes[at]), high = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<std::int16_t>(low | high << 8) / kFullScale;
}

Signal read_wav(const std::string& path)
{
    const auto bytes = read_all(path);
    Signal s;
    for (std::size_t at = kWavHeader; at + 1 < bytes.size(); at += 2)
        s.push_back(sample_at(bytes, at));
    return s;
}

// The game's sounds are mono, put on both channels by the mixer.
Signal read_recording(const std::string& path)
{
    const auto bytes = read_all(path);
    Signal s;
    for (std::size_t at = 0; at + 2 * kChannels <= bytes.size(); at += 2 * kChannels)
        s.push_back((sample_at(bytes, at) + sample_at(bytes, at + 2)) / 2);
    return s;
}

// No frame comes before it is made, so the earliest "time less the frames before it" of all the
// reads is when the first frame was made, in microseconds since the epoch.
double first_frame_us(const std::string& path)
{
    std::ifstream file(path);
    double frames, us, first = INFINITY;
    while (file >> frames >> us)
        first = std::min(first, us - frames / kRate * 1e6);
    if (!std::isfinite(first)) {
        std::fprintf(stderr, "oido: no times in %s\n", path.c_str());
        std::exit(2);
    }
    return first;
}

int graba(const std::string& raw_path, const std::string& times_path)
{
    std::FILE* raw = std::fopen(raw_path.c_str(), "wb");
    std::FILE* times = std::fopen(times_path.c_str(), "w");
    if (raw == nullptr || times == nullptr) {
        std::perror("oido");
        return 2;
    }
    char buffer[4096];
    long long bytes = 0;
    ssize_t got;
    while ((got = read(0, buffer, sizeof buffer)) > 0) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        bytes += got;
        std::fwrite(buffer, 1, static_cast<std::size_t>(got), raw);
        std::fprintf(times, "%lld %lld\n", bytes / (2 * kChannels),
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
    }
    return std::fclose(raw) == 0 && std::fclose(times) == 0 ? 0 : 2;
}

// ---------------------------------------------------------------------------------------------
// Finding the sounds: each step takes the sound and place that account for most of what is left
// of the recording, as the mixer would have added it, and takes it away.

void fft(std::vector<std::complex<double>>& a, bool inverse)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = 2 * M_PI / static_cast<double>(len) * (inverse ? 1 : -1);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    if (inverse)
        for (auto& x : a)
            x /= static_cast<double>(n);
}

// c[k] = sum over n of x[k + n] * t[n], for every k where t lies wholly inside x.
Signal correlate(const Signal& x, const Signal& t)
{
    if (x.size() < t.size())
        return {};
    std::size_t n = 1;
    while (n < x.size() + t.size())
        n <<= 1;
    std::vector<std::complex<double>> fx(n), ft(n);
    std::copy(x.begin(), x.end(), fx.begin());
    std::copy(t.begin(), t.end(), ft.begin());
    fft(fx, false);
    fft(ft, false);
    for (std::size_t i = 0; i < n; ++i)
        fx[i] *= std::conj(ft[i]);
    fft(fx, true);
    Signal c(x.size() - t.size() + 1);
    for (std::size_t k = 0; k < c.size(); ++k)
        c[k] = fx[k].real();
    return c;
}

double dot(const double* a, const double* b, std::size_t n)
{
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

struct Sound {
    std::string name;
    Signal wave;
    double energy = 0;
    Signal heard;   // correlation with what is left of the recording, at every place
};

struct Found {
    int sound;
    std::size_t at;   // frame of the recording where it starts
    double gain;
};

std::vector<Found> find_sounds(Signal& left, std::vector<Sound>& sounds)
{
    for (Sound& s : sounds) {
        s.energy = dot(s.wave.data(), s.wave.data(), s.wave.size());
        s.heard = correlate(left, s.wave);
    }
    std::vector<Found> found;
    while (found.size() < static_cast<std::size_t>(kMostSounds)) {
        double best = 0;
        Found f{-1, 0, 0};
        for (int i = 0; i < static_cast<int>(sounds.size()); ++i) {
            const Sound& s = sounds[i];
            for (std::size_t k = 0; k < s.heard.size(); ++k) {
                const double gain = s.heard[k] / s.energy, explained = s.heard[k] * gain;
                if (gain >= kLeast && explained > best) {
                    best = explained;
                    f = {i, k, gain};
                }
            }
        }
        if (f.sound < 0)
            break;
        found.push_back(f);
        const Signal& w = sounds[f.sound].wave;
        for (std::size_t n = 0; n < w.size(); ++n)
            left[f.at + n] -= f.gain * w[n];
        // Only the places that overlap what was taken away hear anything new.
        for (Sound& s : sounds) {
            const std::size_t from = f.at >= s.wave.size() ? f.at - s.wave.size() + 1 : 0;
            const std::size_t to = std::min(s.heard.size(), f.at + w.size());
            for (std::size_t k = from; k < to; ++k)
                s.heard[k] = dot(&left[k], s.wave.data(), s.wave.size());
        }
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.at < b.at; });
    return found;
}

// The level of each quarter of a found sound's length, against its file, with the others taken away.
std::vector<double> quarter_levels(const Signal& left, const Sound& s, const Found& f)
{
    std::vector<double> levels;
    for (int q = 0; q < kQuarters; ++q) {
        const std::size_t from = s.wave.size() * q / kQuarters, to = s.wave.size() * (q + 1) / kQuarters;
        double heard = 0, own = 0;
        for (std::size_t m = from; m < to; ++m) {
            heard += (left[f.at + m] + f.gain * s.wave[m]) * s.wave[m];
            own += s.wave[m] * s.wave[m];
        }
        levels.push_back(heard / own);
    }
    return levels;
}

int escucha(const std::string& folder, const std::string& raw, const std::string& times, int beeps, int burst,
            double started_ms, const std::vector<double>& presses_ms)
{
    enum { kBeep, kShot, kHit };
    std::vector<Sound> sounds;
    for (const char* name : {"abeep.wav", "adisparo.wav", "acomer4.wav"})
        sounds.push_back({name, read_wav(folder + "/" + name), 0, {}});
    Signal left = read_recording(raw);
    const double first_ms = first_frame_us(times) / 1000;
    // Nothing heard before the game started is the game's: what a server passes on while it sets
    // up its sink is not looked at.
    const double before = std::max(0.0, (started_ms - first_ms) / 1000 * kRate);
    std::fill(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(std::min<double>(before, left.size())), 0.0);
    const std::vector<Found> found = find_sounds(left, sounds);

    bool good = true;
    auto wrong = [&good](const std::string& what) {
        std::fprintf(stderr, "oido: %s\n", what.c_str());
        good = false;
    };
    std::vector<const Found*> beeps_found;
    int bursts_found = 0;
    std::vector<std::vector<const Found*>> shots(presses_ms.size());
    // Shots started on one sample are found as one, as loud as they are many; what a server's
    // resampler leaves of so loud a sum within its length is its residue, not sounds of their own.
    const std::size_t burst_span = sounds[kShot].wave.size();
    const auto burst_beside = [&](const Found& f) {
        return std::any_of(found.begin(), found.end(), [&](const Found& g) {
            return g.sound == kShot && g.gain > kLeastBurst && (f.at > g.at ? f.at - g.at : g.at - f.at) <= burst_span;
        });
    };
    std::vector<Found> merged;
    std::vector<std::vector<double>> merged_levels;
    for (const Found& f : found) {
        if (f.sound == kShot && f.gain <= kLeastBurst && burst_beside(f))
            continue;
        merged.push_back(f);
        merged_levels.push_back(quarter_levels(left, sounds[f.sound], f));
    }
    for (std::size_t m = 0; m < merged.size(); ++m) {
        const Found& f = merged[m];
        const std::vector<double>& levels = merged_levels[m];
        const double ms = first_ms + static_cast<double>(f.at) / kRate * 1000;
        char line[256];
        std::snprintf(line, sizeof line, "%s at %.3f s, level %.2f, by quarters %.2f %.2f %.2f %.2f",
                      sounds[f.sound].name.c_str(), static_cast<double>(f.at) / kRate, f.gain, levels[0],
                      levels[1], levels[2], levels[3]);
        std::printf("%s\n", line);
        if (f.sound == kHit)
            continue;
        // Shots started on one sample are found as one, as loud as they are many.
        const long together = f.sound == kShot ? std::max(1L, std::lround(f.gain)) : 1;
        const double tolerance = together > 1 ? kBurstLevel : kLevel;
        if (std::any_of(levels.begin(), levels.end(),
                        [together, tolerance](double level) { return std::abs(level / together - 1) > tolerance; }))
            wrong(std::string("not whole or not at its file's level: ") + line);
        if (together > 1) {
            if (together != burst || bursts_found++ > 0 || beeps_found.size() != static_cast<std::size_t>(beeps) ||
                (!presses_ms.empty() && ms >= presses_ms.front()))
                wrong(std::to_string(together) + " shots together, not the burst after the countdown: " + line);
            continue;
        }
        if (f.sound == kBeep) {
            beeps_found.push_back(&f);
            if (!presses_ms.empty() && ms >= presses_ms.front())
                wrong(std::string("a beep after the countdown: ") + line);
            continue;
        }
        const auto after = std::upper_bound(presses_ms.begin(), presses_ms.end(), ms);
        if (after == presses_ms.begin() || ms - *(after - 1) > kMostDelayMs)
            wrong(std::string("a shot sound with no press before it: ") + line);
        else
            shots[after - presses_ms.begin() - 1].push_back(&f);
    }

    if (bursts_found != 1)
        wrong("no burst of " + std::to_string(burst) + " shots after the countdown");
    if (static_cast<int>(beeps_found.size()) != beeps)
        wrong("the countdown gave " + std::to_string(beeps_found.size()) + " beeps, not " + std::to_string(beeps));
    for (std::size_t i = 1; i < beeps_found.size(); ++i) {
        const double gap = static_cast<double>(beeps_found[i]->at - beeps_found[i - 1]->at) / kRate * 1000;
        if (gap < kLeastBeepGapMs || gap > kMostBeepGapMs)
            wrong("beeps " + std::to_string(i) + " and " + std::to_string(i + 1) + " are " +
                  std::to_string(static_cast<int>(gap)) + " ms apart");
    }
    std::vector<double> delays;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        if (shots[i].size() != 1) {
            wrong("press " + std::to_string(i + 1) + " gave " + std::to_string(shots[i].size()) + " shot sounds");
            continue;
        }
        delays.push_back(first_ms + static_cast<double>(shots[i][0]->at) / kRate * 1000 - presses_ms[i]);
        std::printf("press %zu: shot sound %.0f ms after the key\n", i + 1, delays.back());
    }
    if (!delays.empty()) {
        std::vector<double> sorted = delays;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t half = sorted.size() / 2;
        const double median = sorted.size() % 2 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
        std::printf("key to sound: median %.0f ms, %.0f to %.0f ms, over %zu presses\n", median, sorted.front(),
                    sorted.back(), sorted.size());
    }
    return good ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// Levels: what a player's ear and a 16-bit output make of the sounds.

std::string figure(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A row for each file: its length, peak, true peak and loudest momentary loudness as played on
// both channels.
int sonidos(const std::vector<std::string>& files)
{
    std::printf("| Sound | Length | Peak | True peak | Loudest momentary |\n|---|---|---|---|---|\n");
    for (const std::string& file : files) {
        const Signal s = read_wav(file);
        const Loudness l = measure(s, s, kRate);
        std::printf("| %s | %.3f s | %s dBFS | %s dBTP | %s LUFS |\n", file.substr(file.rfind('/') + 1).c_str(),
                    static_cast<double>(s.size()) / kRate, figure(l.sample_peak).c_str(), figure(l.true_peak).c_str(),
                    figure(l.loudest_momentary).c_str());
    }
    return 0;
}

constexpr double kLeastLoudness = -20, kMostLoudness = -16; // LUFS, integrated over play
constexpr double kMostTruePeak = -1;                        // dBTP

// A stereo recording of a sink's own samples, s16le or float32le, full scale 1.
bool read_sink(const std::string& path, const std::string& format, Signal& left, Signal& right, long& at_full_scale)
{
    const auto bytes = read_all(path);
    at_full_scale = 0;
    if (format == "s16le") {
        for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4)
            for (int c = 0; c < kChannels; ++c) {
                const double v = sample_at(bytes, at + 2 * c);
                at_full_scale += v >= (kFullScale - 1) / kFullScale || v <= -1;
                (c ? right : left).push_back(v);
            }
        return true;
    }
    if (format == "float32le") {
        for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8)
            for (int c = 0; c < kChannels; ++c) {
                float v;
                std::memcpy(&v, &bytes[at + 4 * c], sizeof v);
                at_full_scale += std::abs(v) >= 1;
                (c ? right : left).push_back(v);
            }
        return true;
    }
    return false;
}

// The loudness of a recording of play: integrated within the window, true peak under its bound
// and no sample at full scale.
int nivel(const std::string& path, const std::string& format, double rate)
{
    Signal left, right;
    long at_full_scale = 0;
    if (!read_sink(path, format, left, right, at_full_scale) || !(rate > 0)) {
        std::fprintf(stderr, "oido: a sink records s16le or float32le at a rate in Hz, not %s at %g\n", format.c_str(), rate);
        return 2;
    }
    const Loudness l = measure(left, right, rate);
    std::printf("%.1f s: integrated %s LUFS, loudest momentary %s LUFS, peak %s dBFS, true peak %s dBTP, "
                "%ld samples at full scale\n",
                static_cast<double>(left.size()) / rate, figure(l.integrated).c_str(), figure(l.loudest_momentary).c_str(),
                figure(l.sample_peak).c_str(), figure(l.true_peak).c_str(), at_full_scale);
    bool good = true;
    if (!(l.integrated >= kLeastLoudness && l.integrated <= kMostLoudness)) {
        std::fprintf(stderr, "oido: play is not between %g and %g LUFS\n", kLeastLoudness, kMostLoudness);
        good = false;
    }
    if (l.true_peak > kMostTruePeak) {
        std::fprintf(stderr, "oido: the true peak is over %g dBTP\n", kMostTruePeak);
        good = false;
    }
    if (at_full_scale > 0) {
        std::fprintf(stderr, "oido: samples at full scale\n");
        good = false;
    }
    return good ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "graba" && argc == 4)
        return graba(argv[2], argv[3]);
    if (mode == "escucha" && argc >= 8) {
        std::vector<double> presses;
        for (int i = 8; i < argc; ++i)
            presses.push_back(std::atof(argv[i]));
        return escucha(argv[2], argv[3], argv[4], std::atoi(argv[5]), std::atoi(argv[6]), std::atof(argv[7]), presses);
    }
    if (mode == "sonidos" && argc >= 3)
        return sonidos(std::vector<std::string>(argv + 2, argv + argc));
    if (mode == "nivel" && argc == 5)
        return nivel(argv[2], argv[3], std::atof(argv[4]));
    std::fprintf(stderr, "usage: oido graba RAW TIMES | oido escucha SOUNDS RAW TIMES BEEPS BURST STARTED_MS PRESS_MS... |\n"
                         "       oido sonidos WAV... | oido nivel RAW s16le|float32le RATE\n");
    return 2;
}
