// glifo.h -- text drawn from the glyph grid of the sprite sheet
#pragma once

#include <cstdint>

// Where the glyph grid lies in the sprite sheet; set them through indexG.
extern int32_t INDEX_X;  // x of the grid's top-left corner in the sheet
extern int32_t INDEX_Y;  // y of that corner
extern int32_t INDEX_W;  // cell width, also the advance from one character to the next
extern int32_t INDEX_H;  // cell height

void indexG(int x, int y, int width, int height);  // places the grid for every later glyph
void impriG(int x, int y, unsigned char code);     // one glyph with its corner at (x, y)
void printcG(int x, int y, const char *text);      // one line, at most 40 characters, no wrap
void printnG(int x, int y, long n);                // a number in decimal (its low 32 bits)
