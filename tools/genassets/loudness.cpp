// loudness.cpp -- BS.1770-4 K-weighted loudness, EBU R128 gating and an oversampled true peak.
#include "loudness.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kBlockSeconds = 0.4;   // the momentary window and the gating block
constexpr int kBlockOverlap = 4;        // gating blocks start every 100 ms
constexpr double kAbsoluteGate = -70;   // LUFS
constexpr double kRelativeGate = -10;   // LU below the loudness of the blocks above the absolute gate
constexpr double kLoudnessOffset = -0.691;
constexpr double kTruePeakRate = 192000; // at least this after upsampling, as the standard asks at 48 kHz
constexpr int kTapsPerSide = 24;         // of the interpolating filter, in input samples
constexpr double kKaiserBeta = 8;        // about 80 dB of stop band

// The K-weighting's two stages, a high shelf for the head and a high-pass, from their analogue
// prototypes by the bilinear transform, so any rate is measured alike.
Biquad head_shelf(double rate)
{
    constexpr double kHz = 1681.974450955533, kGainDb = 3.999843853973347, kQ = 0.7071752369554196;
    const double k = std::tan(kPi * kHz / rate), vh = std::pow(10, kGainDb / 20), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1 + k / kQ + k * k;
    return {(vh + vb * k / kQ + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / kQ + k * k) / a0,
            2 * (k * k - 1) / a0, (1 - k / kQ + k * k) / a0};
}

// The standard's own coefficients leave the numerator unscaled, which the meters that follow it
// keep: 0.1 dB at most at these rates.
Biquad low_cut(double rate)
{
    constexpr double kHz = 38.13547087602444, kQ = 0.5003270373238773;
    Biquad cut = high_pass(kHz, kQ, rate);
    cut.b0 = 1;
    cut.b1 = -2;
    cut.b2 = 1;
    return cut;
}

Samples k_weighted_power(const Samples& signal, double rate)
{
    Biquad shelf = head_shelf(rate), cut = low_cut(rate);
    Samples power;
    power.reserve(signal.size());
    for (double x : signal) {
        const double y = cut.step(shelf.step(x));
        power.push_back(y * y);
    }
    return power;
}

double lufs(double mean_power)
{
    return mean_power > 0 ? kLoudnessOffset + 10 * std::log10(mean_power) : -std::numeric_limits<double>::infinity();
}

double bessel_i0(double x)
{
    double sum = 1, term = 1;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

} // namespace

double Biquad::step(double x)
{
    const double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
}

Biquad high_pass(double hz, double q, double rate)
{
    const double k = std::tan(kPi * hz / rate), a0 = 1 + k / q + k * k;
    return {1 / a0, -2 / a0, 1 / a0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

double decibels(double level)
{
    return level > 0 ? 20 * std::log10(level) : -std::numeric_limits<double>::infinity();
}

double true_peak(const Samples& signal, double rate)
{
    const int factor = static_cast<int>(std::ceil(kTruePeakRate / rate));
    // One windowed-sinc filter per phase between two samples; phase 0 is the sample itself.
    std::vector<std::vector<double>> phases(factor);
    for (int p = 1; p < factor; ++p)
        for (int t = -kTapsPerSide + 1; t <= kTapsPerSide; ++t) {
            const double x = t - static_cast<double>(p) / factor; // distance from the sample at t
            const double window = bessel_i0(kKaiserBeta * std::sqrt(std::max(0.0, 1 - (x / kTapsPerSide) * (x / kTapsPerSide)))) /
                                  bessel_i0(kKaiserBeta);
            phases[p].push_back(std::sin(kPi * x) / (kPi * x) * window);
        }
    const auto n = static_cast<long>(signal.size());
    double peak = 0;
    for (long i = 0; i < n; ++i) {
        peak = std::max(peak, std::abs(signal[i]));
        for (int p = 1; p < factor; ++p) {
            double sum = 0;
            for (int t = -kTapsPerSide + 1, j = 0; t <= kTapsPerSide; ++t, ++j) {
                const long at = i + t;
                if (at >= 0 && at < n)
                    sum += signal[at] * phases[p][j];
            }
            peak = std::max(peak, std::abs(sum));
        }
    }
    return peak;
}

Loudness measure(const Samples& left, const Samples& right, double rate)
{
    const Samples l = k_weighted_power(left, rate), r = k_weighted_power(right, rate);
    const std::size_t frames = std::min(l.size(), r.size());
    // Running sums of the channels' power, so that any window's mean is one difference.
    std::vector<double> sum(frames + 1, 0.0);
    for (std::size_t i = 0; i < frames; ++i)
        sum[i + 1] = sum[i] + l[i] + r[i];
    const auto block = static_cast<std::size_t>(std::lround(kBlockSeconds * rate));
    auto window_power = [&](std::ptrdiff_t end) {
        // Silence before the start and after the end, so a sound shorter than a block is measured whole.
        const std::size_t to = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(end, 0, frames));
        const std::size_t from = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(end - static_cast<std::ptrdiff_t>(block), 0, frames));
        return (sum[to] - sum[from]) / static_cast<double>(block);
    };

    double loudest = 0;
    for (std::size_t end = 1; end < frames + block; ++end)
        loudest = std::max(loudest, window_power(static_cast<std::ptrdiff_t>(end)));

    std::vector<double> blocks;
    const std::size_t hop = block / kBlockOverlap;
    for (std::size_t end = block; end <= frames; end += hop)
        if (lufs(window_power(static_cast<std::ptrdiff_t>(end))) > kAbsoluteGate)
            blocks.push_back(window_power(static_cast<std::ptrdiff_t>(end)));
    double integrated = -std::numeric_limits<double>::infinity();
    if (!blocks.empty()) {
        double all = 0;
        for (double b : blocks)
            all += b;
        const double gate = lufs(all / static_cast<double>(blocks.size())) + kRelativeGate;
        double kept = 0;
        std::size_t count = 0;
        for (double b : blocks)
            if (lufs(b) > gate) {
                kept += b;
                ++count;
            }
        integrated = lufs(kept / static_cast<double>(count));
    }

    double sample = 0;
    for (std::size_t i = 0; i < frames; ++i)
        sample = std::max({sample, std::abs(left[i]), std::abs(right[i])});
    return {integrated, lufs(loudest), decibels(sample), decibels(std::max(true_peak(left, rate), true_peak(right, rate)))};
}
