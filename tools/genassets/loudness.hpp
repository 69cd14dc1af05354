// Loudness and true peak as BS.1770-4 and EBU R128 measure them, at any sample rate, and the filter section they are built of.
#pragma once

#include <vector>

using Samples = std::vector<double>; // full scale is 1

struct Loudness {
    double integrated;        // LUFS, gated; -inf when every block is below the absolute gate
    double loudest_momentary; // LUFS, the loudest 400 ms window anywhere in the signal
    double sample_peak;       // dBFS
    double true_peak;         // dBTP, from the signal upsampled to 192 kHz or more
};

// left and right are one frame apart each; a mono sound the mixer puts on both channels is
// measured by passing it twice, as it is heard.
Loudness measure(const Samples& left, const Samples& right, double rate);

// The largest magnitude between samples too, as a band-limited reconstruction reaches it; linear.
double true_peak(const Samples& signal, double rate);

// 20 log10 of a linear level; -inf for 0.
double decibels(double level);

// One second-order section of a filter, run sample by sample (transposed direct form II).
struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;

    double step(double x);
};

// A second-order high-pass of the given cut-off and Q, from its analogue prototype by the
// bilinear transform; unity gain at half the rate.
Biquad high_pass(double hz, double q, double rate);
