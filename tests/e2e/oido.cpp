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
//          gave exactly one shot sound, whole and at the run's level (a server's own gain,
//          measured from the single beeps and shots, which must be near their files'); prints
//          each press's key-to-sound delay
//        oido oye SOUNDS RAW TIMES SINCE_MS shot|burst
//          while graba records: succeeds once a shot's sound, or shots together, has been
//          recorded from SINCE_MS on, fails while not
//        oido prueba SOUNDS
//          tries escucha's search on recordings made from the game's sounds: a run as played, at
//          a server's gain, and runs with a burst of seven or nine or a sound cut short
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
// each quarter of a heard shot or beep must be within kLevel of the run's, and the run's within
// kLevel of the files', so a sound cut short, doubled or at another level shows.
constexpr double kLeast = 0.4;
constexpr double kLevel = 0.2;
constexpr int kQuarters = 4;
constexpr double kMostDelayMs = 10000;   // as long as the journey waits for one: a bound, not a pace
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
        // oye reads both while the journey plays.
        std::fflush(raw);
        std::fflush(times);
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

// What a run played, as the journey tells it.
struct Played {
    double started_ms;                // when the game was started
    int beeps, burst;                 // the countdown's, and the shots pressed through it
    std::vector<double> presses_ms;   // when each key of fire in play was sent
};

enum { kBeep, kShot, kHit };

std::vector<Sound> read_sounds(const std::string& folder)
{
    std::vector<Sound> sounds;
    for (const char* name : {"abeep.wav", "adisparo.wav", "acomer4.wav"})
        sounds.push_back({name, read_wav(folder + "/" + name), 0, {}});
    return sounds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

bool together(const Found& f)
{
    return f.sound == kShot && f.gain > kLeastBurst;
}

// The sounds in what is left of a recording, each taken away from it. Shots started on one
// sample are found as one, as loud as they are many; what a server's resampler leaves of so loud
// a sum within its length is its residue, not sounds of their own.
std::vector<Found> heard_sounds(Signal& left, std::vector<Sound>& sounds)
{
    const std::vector<Found> found = find_sounds(left, sounds);
    const std::size_t burst_span = sounds[kShot].wave.size();
    const auto burst_beside = [&](const Found& f) {
        return std::any_of(found.begin(), found.end(), [&](const Found& g) {
            return together(g) && (f.at > g.at ? f.at - g.at : g.at - f.at) <= burst_span;
        });
    };
    std::vector<Found> heard;
    for (const Found& f : found)
        if (f.sound != kShot || together(f) || !burst_beside(f))
            heard.push_back(f);
    return heard;
}

// A server may give every stream a gain of its own (PipeWire 1.4 plays these at 0.93 of their
// files): the run's level is the median of its single beeps and shots, and shots found together
// are counted against it.
double run_level(const std::vector<Found>& found)
{
    std::vector<double> singles;
    for (const Found& f : found)
        if (f.sound != kHit && !together(f))
            singles.push_back(f.gain);
    return singles.empty() ? 1 : median(singles);
}

// True when the recording, whose first frame was made at first_ms (milliseconds since the epoch),
// holds the game's sounds as the run played them; says what is wrong otherwise.
bool heard_as_played(std::vector<Sound>& sounds, Signal left, double first_ms, const Played& played)
{
    const std::vector<double>& presses_ms = played.presses_ms;
    // Nothing heard before the game started is the game's: what a server passes on while it sets
    // up its sink is not looked at.
    const double before = std::max(0.0, (played.started_ms - first_ms) / 1000 * kRate);
    std::fill(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(std::min<double>(before, left.size())), 0.0);
    const std::vector<Found> merged = heard_sounds(left, sounds);

    bool good = true;
    auto wrong = [&good](const std::string& what) {
        std::fprintf(stderr, "oido: %s\n", what.c_str());
        good = false;
    };
    std::vector<const Found*> beeps_found;
    int bursts_found = 0;
    std::vector<std::vector<const Found*>> shots(presses_ms.size());
    std::vector<std::vector<double>> merged_levels;
    for (const Found& f : merged)
        merged_levels.push_back(quarter_levels(left, sounds[f.sound], f));
    const double level = run_level(merged);
    std::printf("the run's level: %.3f of the files'\n", level);
    if (std::abs(level - 1) > kLevel)
        wrong("the run's sounds are not at their files' level: " + std::to_string(level));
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
        const long together = f.sound == kShot ? std::max(1L, std::lround(f.gain / level)) : 1;
        const double tolerance = together > 1 ? kBurstLevel : kLevel;
        const double expected = static_cast<double>(together) * level;
        if (std::any_of(levels.begin(), levels.end(),
                        [expected, tolerance](double l) { return std::abs(l / expected - 1) > tolerance; }))
            wrong(std::string("not whole or not at the run's level: ") + line);
        if (together > 1) {
            if (together != played.burst || bursts_found++ > 0 ||
                beeps_found.size() != static_cast<std::size_t>(played.beeps) ||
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
        wrong("no burst of " + std::to_string(played.burst) + " shots after the countdown");
    if (static_cast<int>(beeps_found.size()) != played.beeps)
        wrong("the countdown gave " + std::to_string(beeps_found.size()) + " beeps, not " + std::to_string(played.beeps));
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
    if (!delays.empty())
        std::printf("key to sound: median %.0f ms, %.0f to %.0f ms, over %zu presses\n", median(delays),
                    *std::min_element(delays.begin(), delays.end()), *std::max_element(delays.begin(), delays.end()),
                    delays.size());
    return good;
}

int escucha(const std::string& folder, const std::string& raw, const std::string& times, const Played& played)
{
    std::vector<Sound> sounds = read_sounds(folder);
    return heard_as_played(sounds, read_recording(raw), first_frame_us(times) / 1000, played) ? 0 : 1;
}

// 0 once the recording so far holds, started at since_ms or later, a shot's sound ("shot") or
// shots together with as much again after them as they last, so that all a server's resampler
// leaves of them is in too ("burst"); 1 while it does not. What came up to a shot's length
// before since_ms is searched as well, so a sound that began before is taken for what it is.
int oye(const std::string& folder, const std::string& raw, const std::string& times, double since_ms,
        const std::string& what)
{
    if (what != "shot" && what != "burst") {
        std::fprintf(stderr, "oido: oye waits for a shot or a burst, not %s\n", what.c_str());
        return 2;
    }
    std::vector<Sound> sounds = read_sounds(folder);
    const Signal all = read_recording(raw);
    const std::size_t span = sounds[kShot].wave.size();
    const double since = std::max(0.0, (since_ms - first_frame_us(times) / 1000) / 1000 * kRate);
    const std::size_t from = std::min(all.size(), static_cast<std::size_t>(since) > span ? static_cast<std::size_t>(since) - span : 0);
    Signal left(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    for (const Found& f : heard_sounds(left, sounds)) {
        const std::size_t at = from + f.at;
        if (f.sound != kShot || static_cast<double>(at) < since)
            continue;
        if (what == "shot" ? !together(f) : together(f) && at + 2 * span <= all.size())
            return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The search itself tried on recordings made here from the game's sounds: a run as played is heard
// so at a server's gain near the files', and a burst of another size or a sound cut short is not.

struct Placed {
    int sound;
    double at_s;
    int together;
};

struct Case {
    const char* what;
    double gain;           // the server's, on every sound
    int burst;             // shots on one sample after the countdown
    int cut;               // the placed sound cut short, -1 for none
    double kept;           // the part of it kept
    bool heard;            // what the search must find
};

constexpr int kTrialBurst = 8;
constexpr int kBeepsAt = 0, kBurstAt = 5, kPressesAt = 6;   // indices of the placed sounds
constexpr Case kCases[] = {
    {"as played", 1, kTrialBurst, -1, 1, true},
    {"as played, every sound at 0.93 of its file", 0.93, kTrialBurst, -1, 1, true},
    {"as played, every sound at 1.1 of its file", 1.1, kTrialBurst, -1, 1, true},
    {"a burst of seven", 1, 7, -1, 1, false},
    {"a burst of seven at 0.93", 0.93, 7, -1, 1, false},
    {"a burst of nine", 1, 9, -1, 1, false},
    {"a burst of nine at 0.93", 0.93, 9, -1, 1, false},
    {"the third press's shot cut short", 0.93, kTrialBurst, kPressesAt + 2, 0.6, false},
    {"the second beep cut short", 0.93, kTrialBurst, kBeepsAt + 1, 0.5, false},
    {"the burst cut short", 0.93, kTrialBurst, kBurstAt, 0.5, false},
    {"every sound at 0.7 of its file", 0.7, kTrialBurst, -1, 1, false},
};

// A run as the journey plays it: five beeps about a second apart, the burst, eight presses each
// followed by its shot, a hit over the last.
constexpr double kTrialSeconds = 12.5, kTrialStartS = 0.3, kPressGapS = 0.6, kKeyToSoundS = 0.22;
constexpr int kTrialBeeps = 5, kTrialPresses = 8;
constexpr double kBeepTimesS[kTrialBeeps] = {1.0, 2.02, 2.95, 3.97, 5.0};
constexpr double kBurstS = 5.95, kFirstPressS = 7.0, kHitS = 11.3;
constexpr double kNoise = 1e-4;            // the recording's floor, far under the sounds
constexpr double kTrialFirstMs = 1e12;     // the first frame's time, any will do

Signal mix(const std::vector<Sound>& sounds, const std::vector<Placed>& placed, const Case& c)
{
    Signal s(static_cast<std::size_t>(kTrialSeconds * kRate));
    std::uint32_t seed = 2023;
    for (double& x : s) {
        seed = seed * 1664525 + 1013904223;
        x = kNoise * (static_cast<double>(seed >> 8) / (1 << 24) * 2 - 1);
    }
    for (std::size_t p = 0; p < placed.size(); ++p) {
        const Signal& w = sounds[placed[p].sound].wave;
        const auto from = static_cast<std::size_t>(placed[p].at_s * kRate);
        const std::size_t length = static_cast<int>(p) == c.cut ? static_cast<std::size_t>(w.size() * c.kept) : w.size();
        for (std::size_t n = 0; n < length && from + n < s.size(); ++n)
            s[from + n] += c.gain * placed[p].together * w[n];
    }
    // As a 16-bit recording holds it.
    for (double& x : s)
        x = std::clamp(std::round(x * kFullScale), -kFullScale, kFullScale - 1) / kFullScale;
    return s;
}

int prueba(const std::string& folder)
{
    std::vector<Sound> sounds = read_sounds(folder);
    Played played{kTrialFirstMs + kTrialStartS * 1000, kTrialBeeps, kTrialBurst, {}};
    int wrong = 0;
    for (const Case& c : kCases) {
        std::vector<Placed> placed;
        for (double t : kBeepTimesS)
            placed.push_back({kBeep, t, 1});
        placed.push_back({kShot, kBurstS, c.burst});
        played.presses_ms.clear();
        for (int p = 0; p < kTrialPresses; ++p) {
            const double t = kFirstPressS + kPressGapS * p;
            played.presses_ms.push_back(kTrialFirstMs + t * 1000);
            placed.push_back({kShot, t + kKeyToSoundS, 1});
        }
        placed.push_back({kHit, kHitS, 1});
        std::printf("---- %s\n", c.what);
        std::fflush(stdout);
        const bool heard = heard_as_played(sounds, mix(sounds, placed, c), kTrialFirstMs, played);
        std::fflush(stderr);
        std::printf("%s: %s\n", c.what, heard ? "heard as played" : "not heard as played");
        if (heard != c.heard) {
            std::printf("WRONG: %s must %sbe heard as played\n", c.what, c.heard ? "" : "not ");
            ++wrong;
        }
    }
    return wrong == 0 ? 0 : 1;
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
        Played played{std::atof(argv[7]), std::atoi(argv[5]), std::atoi(argv[6]), {}};
        for (int i = 8; i < argc; ++i)
            played.presses_ms.push_back(std::atof(argv[i]));
        return escucha(argv[2], argv[3], argv[4], played);
    }
    if (mode == "oye" && argc == 7)
        return oye(argv[2], argv[3], argv[4], std::atof(argv[5]), argv[6]);
    if (mode == "prueba" && argc == 3)
        return prueba(argv[2]);
    if (mode == "sonidos" && argc >= 3)
        return sonidos(std::vector<std::string>(argv + 2, argv + argc));
    if (mode == "nivel" && argc == 5)
        return nivel(argv[2], argv[3], std::atof(argv[4]));
    std::fprintf(stderr, "usage: oido graba RAW TIMES | oido escucha SOUNDS RAW TIMES BEEPS BURST STARTED_MS PRESS_MS... |\n"
                         "       oido oye SOUNDS RAW TIMES SINCE_MS shot|burst | oido prueba SOUNDS | oido sonidos WAV... |\n"
                         "       oido nivel RAW s16le|float32le RATE\n");
    return 2;
}
