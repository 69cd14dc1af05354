// Composition of the sprite sheet (glyph grid plus sprite cells) and of the desktop icon.
#pragma once

#include <cstdint>
#include <vector>

#include "defs.hpp"
#include "image.hpp"

// The game treats this colour as transparent; nothing drawn may use it.
constexpr Rgb kColourKey{0, 255, 255};

Image build_sheet(const Font& font, const SpriteSet& sprites);

// The sprite scaled up (nearest neighbour) and centred on a transparent square; returns RGBA bytes.
std::vector<std::uint8_t> build_icon(const Sprite& sprite, const std::map<char, Rgb>& palette, int size);
