// Sound synthesis from the note table, and the WAV writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "defs.hpp"

constexpr int kSampleRate = 22050;

// Mixes the sound's notes into mono 16-bit samples peaking at -18 dBFS, an eighth of full scale.
std::vector<std::int16_t> render(const Sound& sound);

// A canonical 44-byte-header RIFF WAVE file: PCM, mono, 16-bit, kSampleRate.
void write_wav(const std::string& path, const std::vector<std::int16_t>& samples);
