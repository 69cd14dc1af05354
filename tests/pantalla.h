// pantalla.h -- the tests' fixture on the headless game screen: stand-in art, pixel checks, the world emptied, keys queued
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>

#include "SDL.h"
#include "SDL_mixer.h"
#include "SDL_ttf.h"
#include "glifo.h"
#include "lienzo.h"
#include "main.h"
#include "sin_ventana.h"

// One cell of the stand-in sprite sheet below: its rectangle in the sheet, its solid colour and
// the one pixel of it, (kx, ky) from its corner, left in the key colour to show transparency.
struct CeldaHoja {
    int x, y, w, h;
    Uint8 r, g, b;
    int kx, ky;
};

// The sprite cells the playfield draws, each in a colour of its own. Their key pixels stand at
// different places, so frames drawn over one another show through each other.
namespace hoja {
constexpr CeldaHoja nave0{0, 348, 48, 24, 250, 10, 10, 1, 1};
constexpr CeldaHoja nave1{48, 348, 48, 24, 10, 250, 10, 2, 1};
constexpr CeldaHoja rota0{96, 348, 48, 24, 250, 250, 10, 3, 1};
constexpr CeldaHoja rota1{144, 348, 48, 24, 250, 130, 10, 4, 1};
constexpr CeldaHoja disparo{32, 372, 32, 4, 10, 10, 250, 1, 1};
constexpr CeldaHoja enemigo1{24, 324, 24, 24, 130, 10, 250, 1, 1};
constexpr CeldaHoja enemigo2{48, 324, 24, 24, 10, 130, 250, 2, 2};
constexpr CeldaHoja enemigo3{72, 324, 24, 24, 250, 10, 130, 3, 3};
constexpr CeldaHoja explosion1{24, 300, 24, 24, 250, 250, 250, 4, 4};
constexpr CeldaHoja explosion2{48, 300, 24, 24, 130, 130, 130, 5, 5};
constexpr CeldaHoja sprites[] = {nave0,    nave1,    rota0,    rota1,      disparo,
                                 enemigo1, enemigo2, enemigo3, explosion1, explosion2};
constexpr int kAncho = 256, kAlto = 384;
}  // namespace hoja

// A table case's `nombre` as its test's name: letters and digits kept, anything else '_'.
inline const auto nombreDeCaso = [](const auto &info) {
    std::string n;
    for (const char *c = info.param.nombre; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return n;
};

// Nothing flying, nothing fired, the ship at rest at its start, a new game's counters.
inline void mundoVacio()
{
    for (Disparo &d : disparo)
        d = Disparo{0, 0, 0, 16};
    for (Enemigo &e : enemigo)
        e = Enemigo{0, 0, 0, 0, 0, 1, 16};
    naveX = 10;
    naveY = 220;
    naveIX = naveIY = 0;
    Puntos = 0;
    vidas = 3;
    nivel = 0;
}

// SDL stays up for the whole test process (every test runs in a process of its own).
class Pantalla : public ::testing::Test {
protected:
    static constexpr int kW = kVentanaAncho, kH = kVentanaAlto;

    void SetUp() override
    {
        ASSERT_TRUE(abrirSinVentana(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_AUDIO)) << SDL_GetError();
        SDL_FillRect(screen, nullptr, 0);
    }

    // The pixel value at (x, y) of the screen.
    static Uint32 pixel(int x, int y)
    {
        const Uint8 *p = static_cast<const Uint8 *>(screen->pixels) + y * screen->pitch + x * 4;
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<Uint32>(p[3]) << 24;
    }

    static Uint32 rgb(Uint8 r, Uint8 g, Uint8 b) { return SDL_MapRGB(screen->format, r, g, b); }

    // The plain colour the tests paint the screen and the background with.
    static Uint32 fondo() { return rgb(20, 40, 60); }
    static void limpiar() { SDL_FillRect(screen, nullptr, fondo()); }

    // The test sheet and a plain background in place of the art, the game's glyph grid, and a
    // screen painted in the background's colour.
    static void hojaYFondo()
    {
        dots = hojaDePrueba();
        background = superficie(kW, kH, fondo());
        limpiar();
        indexG(0, 0, 16, 16);
    }

    // A surface in the display format filled with one colour, colour-keyed like the game's.
    static SDL_Surface *superficie(int w, int h, Uint32 relleno)
    {
        SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, screen->format->Rmask,
                                              screen->format->Gmask, screen->format->Bmask, 0);
        SDL_FillRect(s, nullptr, relleno);
        SDL_SetColorKey(s, SDL_SRCCOLORKEY, rgb(0, 255, 255));
        return s;
    }

    // ---- Stand-in art and pixel checks ----

    static Uint32 colorDe(const CeldaHoja &c) { return rgb(c.r, c.g, c.b); }
    static Uint32 colorGuarda() { return rgb(255, 0, 255); }
    // Glyph cell n of the stand-in sheet is solid in this colour: its red spells the code.
    static Uint32 colorGlifo(int n) { return rgb(static_cast<Uint8>(n), 64, 32); }

    static void ponPixel(SDL_Surface *s, int x, int y, Uint32 color)
    {
        SDL_Rect r = {static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
        SDL_FillRect(s, &r, color);
    }

    static Uint32 pixelDe(const SDL_Surface *s, int x, int y)
    {
        return *reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(s->pixels) +
                                                 y * s->pitch + x * 4);
    }

    // A 256x384 sprite sheet in place of the art: glyph cell n of the 16x16 grid solid in
    // colorGlifo(n) with a key pixel at its (1, 1), the sprite cells of hoja::sprites solid in
    // their colours, and everything else in a guard colour, so a source rectangle one pixel off
    // shows on the screen.
    static SDL_Surface *hojaDePrueba()
    {
        SDL_Surface *s = superficie(hoja::kAncho, hoja::kAlto, colorGuarda());
        const Uint32 clave = rgb(0, 255, 255);
        for (int n = 0; n < 256; ++n) {
            SDL_Rect r = {static_cast<Sint16>(16 * (n % 16)), static_cast<Sint16>(16 * (n / 16)),
                          16, 16};
            SDL_FillRect(s, &r, colorGlifo(n));
            ponPixel(s, r.x + 1, r.y + 1, clave);
        }
        for (const CeldaHoja &c : hoja::sprites) {
            SDL_Rect r = {static_cast<Sint16>(c.x), static_cast<Sint16>(c.y),
                          static_cast<Uint16>(c.w), static_cast<Uint16>(c.h)};
            SDL_FillRect(s, &r, colorDe(c));
            ponPixel(s, c.x + c.kx, c.y + c.ky, clave);
        }
        return s;
    }

    // Where the screen shows one colour: how many pixels and their bounding box (-1s when none).
    struct Mancha {
        int n, x0, y0, x1, y1;
        bool operator==(const Mancha &o) const
        {
            return n == o.n && x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
        }
        // Counts the pixel at (x, y) and grows the box around it.
        void sumar(int x, int y)
        {
            if (n++ == 0) {
                x0 = x1 = x;
                y0 = y1 = y;
            }
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
        friend std::ostream &operator<<(std::ostream &os, const Mancha &m)
        {
            return os << m.n << " px in (" << m.x0 << "," << m.y0 << ")-(" << m.x1 << "," << m.y1
                      << ")";
        }
    };
    template <class Pred>
    static Mancha manchaSi(Pred pred, int yDesde = 0, int yHasta = kH - 1)
    {
        Mancha m = {0, -1, -1, -1, -1};
        for (int y = yDesde; y <= yHasta; ++y)
            for (int x = 0; x < kW; ++x) {
                if (pred(pixel(x, y)))
                    m.sumar(x, y);
            }
        return m;
    }
    static Mancha mancha(Uint32 color)
    {
        return manchaSi([color](Uint32 p) { return p == color; });
    }

    // What cell c drawn with its corner at (x, y) leaves on the screen, clipped to it.
    static Mancha manchaEsperada(const CeldaHoja &c, int x, int y)
    {
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int x1 = std::min(x + c.w, kW) - 1, y1 = std::min(y + c.h, kH) - 1;
        if (x0 > x1 || y0 > y1)
            return {0, -1, -1, -1, -1};
        const int kx = x + c.kx, ky = y + c.ky;
        const bool claveVisible = kx >= x0 && kx <= x1 && ky >= y0 && ky <= y1;
        return {(x1 - x0 + 1) * (y1 - y0 + 1) - (claveVisible ? 1 : 0), x0, y0, x1, y1};
    }

    // The text the screen shows in stand-in glyphs from (x, y), one character per cell of
    // `paso` pixels, read at each cell's centre; '#' where no glyph shows.
    static std::string leerTexto(int x, int y, int n, int paso = 16)
    {
        std::string t;
        for (int i = 0; i < n; ++i) {
            Uint8 r, g, b;
            SDL_GetRGB(pixel(x + i * paso + paso / 2, y + paso / 2), screen->format, &r, &g, &b);
            t += (g == 64 && b == 32) ? static_cast<char>(r) : '#';
        }
        return t;
    }
};

// ---- Events in SDL's queue, as the keyboard and the window would send them ----
namespace cola {

inline void empujar(std::initializer_list<SDL_Event> eventos)
{
    for (SDL_Event e : eventos)
        EXPECT_TRUE(encolar(e)) << "SDL's queue is full";
}

// Key releases, in order.
inline void soltar(std::initializer_list<int> syms)
{
    for (int s : syms)
        empujar({suelta(s)});
}

// How many events wait in the queue, without taking them.
inline int pendientes()
{
    SDL_Event e[128];
    return SDL_PeepEvents(e, 128, SDL_PEEKEVENT, SDL_ALLEVENTS);
}

// The name field throws away the first ten releases it finds (what is left over from the game):
// queued ahead of the keys that are meant to be typed, ten releases of a key that would show.
constexpr int kPurgaCampo = 10;
inline void rellenarPurga()
{
    for (int i = 0; i < kPurgaCampo; ++i)
        soltar({SDLK_q});
}

}  // namespace cola
