// glifo.cpp -- text drawn from the glyph grid of the sprite sheet
#include "glifo.h"

#include <cstdio>

#include "lienzo.h"

static constexpr int kGridColumns = 16;  // cells per grid row: the low four bits of a code
static constexpr int kMaxCharacters = 40;

int32_t INDEX_X = 0;
int32_t INDEX_Y = 0;
int32_t INDEX_W = 16;
int32_t INDEX_H = 16;

void indexG(int x, int y, int width, int height)
{
    INDEX_X = x;
    INDEX_Y = y;
    INDEX_W = width;
    INDEX_H = height;
}

void impriG(int x, int y, unsigned char code)
{
    static SDL_Rect clip;
    static int32_t xx;
    static int32_t yy;
    xx = (code % kGridColumns) * INDEX_W;
    yy = (code / kGridColumns) * INDEX_H;
    clip.x = static_cast<Sint16>(INDEX_X + xx);
    clip.y = static_cast<Sint16>(INDEX_Y + yy);
    clip.w = static_cast<Uint16>(INDEX_W);
    clip.h = static_cast<Uint16>(INDEX_H);
    apply_surfaceB(x, y, dots, screen, &clip);
}

void printcG(int x, int y, const char *text)
{
    for (int i = 0; i < kMaxCharacters; ++i) {
        const unsigned char code = static_cast<unsigned char>(text[i]);
        if (code == 0)
            return;
        impriG(x + i * INDEX_W, y, code);
    }
}

void printnG(int x, int y, long n)
{
    char buffer[12];  // "-2147483648" and its terminator
    snprintf(buffer, sizeof buffer, "%d", static_cast<int32_t>(n));
    printcG(x, y, buffer);
}
