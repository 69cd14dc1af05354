// Composition of the sprite sheet (glyph grid plus sprite cells) and of the desktop icon.
#pragma once

#include <cstdint>
#include <vector>

#include "defs.hpp"
#include "image.hpp"

// The game treats this colour as transparent; nothing drawn may use it.
constexpr Rgb kColourKey{0, 255, 255};

Image build_sheet(const Font& font, const SpriteSet& sprites);

// The sprite centred on a transparent square of SIZE pixels, scaled by whole pixels where it fits,
// averaged where the square is smaller than the art; returns RGBA bytes.
std::vector<std::uint8_t> build_icon(const Sprite& sprite, const std::map<char, Rgb>& palette, int size);
