// Data read from the text definition files in defs/: the bitmap font, the sprite art and the sound table.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "image.hpp"

// Art is stored as rows of characters, one character per pixel.
using Art = std::vector<std::string>;

struct Glyph {
    char code;
    Art rows; // '#' is ink, '.' is empty
};

struct Font {
    int width = 0;
    int height = 0;
    std::vector<Glyph> glyphs;
};

struct Sprite {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0; // cell in the sheet
    Art rows;                                 // palette letters; '.' leaves the colour key
};

struct SpriteSet {
    std::map<char, Rgb> palette;
    std::vector<Sprite> sprites;

    const Sprite& find(const std::string& name) const;
};

enum class Wave { Sine, Triangle, Square, Pulse, Saw, Noise };
enum class Shape { Flat, Decay };

// One voice of a sound: an oscillator whose pitch glides exponentially from from_hz to to_hz.
struct Note {
    Wave wave = Wave::Sine;
    double start = 0, length = 0;  // seconds
    double from_hz = 0, to_hz = 0; // for noise: how often a new random value is drawn
    double level = 0;              // relative to the other notes of the sound
    double attack = 0, release = 0;
    Shape shape = Shape::Flat;
};

struct Sound {
    std::string file;
    double loudness = 0; // LUFS: its loudest 400 ms as played, the same on both channels
    std::vector<Note> notes;
};

// Sounds the game can start on one sample, and how many of each: their sum must not clip.
struct Together {
    std::string name; // what in the game brings them together
    std::vector<std::pair<std::string, int>> sounds; // file and count
};

struct SoundTable {
    std::vector<Sound> sounds;
    std::vector<Together> together;

    const Sound& find(const std::string& file) const;
};

constexpr char kArtEmpty = '.';
constexpr char kFontInk = '#';

Font load_font(const std::string& path);
SpriteSet load_sprites(const std::string& path);
SoundTable load_sounds(const std::string& path);
