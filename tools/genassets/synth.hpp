// Sound synthesis from the note table, the check of sounds the game starts together, and the WAV writer.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "defs.hpp"
#include "loudness.hpp"

constexpr int kSampleRate = 22050;
constexpr int kFullScale = 32767; // largest 16-bit sample
constexpr double kCeiling = -1.5; // dBTP: any sounds together, with room for a server's resampler below -1

using Rendered = std::map<std::string, std::vector<std::int16_t>>; // by file

// The sound's notes mixed at their relative levels, band-limited below half the sample rate and
// with nothing below 30 Hz, offset included, before the sound is set to its loudness.
Samples mix_notes(const Sound& sound);

// The sound as mono 16-bit samples whose loudest 400 ms, played on both channels, is its loudness.
std::vector<std::int16_t> render(const Sound& sound);

// What the mixer makes of a group of sounds started on one sample, full scale 1.
Samples sum_together(const Together& together, const Rendered& sounds);

// Throws, naming the group, unless every group's sum stays under the ceiling, true peak included.
void check_together(const SoundTable& table, const Rendered& sounds);

// A canonical 44-byte-header RIFF WAVE file: PCM, mono, 16-bit, kSampleRate.
void write_wav(const std::string& path, const std::vector<std::int16_t>& samples);
