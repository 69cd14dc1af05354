// test_glifo.cpp -- bitmap glyph text: cells of the grid, lines of text and numbers on the screen
#include <string>
#include <vector>

#include "glifo.h"
#include "pantalla.h"

namespace {

class Glifo : public Pantalla {
protected:
    void SetUp() override
    {
        Pantalla::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        dots = hojaDePrueba();
        indexG(0, 0, 16, 16);
        SDL_FillRect(screen, nullptr, fondo());
    }
    void TearDown() override
    {
        SDL_FreeSurface(dots);
        dots = nullptr;
        indexG(0, 0, 16, 16);
    }


    // Screen pixels that differ from the fill.
    static Mancha tinta()
    {
        const Uint32 f = fondo();
        return manchaSi([f](Uint32 p) { return p != f; });
    }

    // Pixels of the w x h rectangle at (dx, dy) that are not the sheet's (sx, sy) rectangle
    // blitted with its key over the fill.
    static int diferenciasCopia(int sx, int sy, int w, int h, int dx, int dy)
    {
        const Uint32 clave = rgb(0, 255, 255);
        int malas = 0;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const Uint32 hojaPx = pixelDe(dots, sx + i, sy + j);
                if (pixel(dx + i, dy + j) != (hojaPx == clave ? fondo() : hojaPx))
                    ++malas;
            }
        return malas;
    }
};

// ---- One glyph ----

struct CasoCelda {
    unsigned char code;
    int sx, sy;  // the source rectangle's corner with the program's grid
    friend std::ostream &operator<<(std::ostream &os, const CasoCelda &c)
    {
        return os << "code " << int(c.code);
    }
};

class CeldaDeCodigo : public Glifo, public ::testing::WithParamInterface<CasoCelda> {};

TEST_P(CeldaDeCodigo, CopiesItsCellWithTheKey)
{
    const CasoCelda c = GetParam();
    impriG(300, 200, c.code);
    EXPECT_EQ(diferenciasCopia(c.sx, c.sy, 16, 16, 300, 200), 0);
    EXPECT_EQ(pixel(301, 201), fondo()) << "the key pixel lets the screen show through";
    EXPECT_EQ(tinta(), (Mancha{255, 300, 200, 315, 215}));
}

// Column is the low four bits, row the high four; bytes above 127 are unsigned.
INSTANTIATE_TEST_SUITE_P(Glifo, CeldaDeCodigo,
                         ::testing::Values(CasoCelda{0, 0, 0}, CasoCelda{' ', 0, 32},
                                           CasoCelda{'0', 0, 48}, CasoCelda{'A', 16, 64},
                                           CasoCelda{'P', 0, 80}, CasoCelda{233, 144, 224},
                                           CasoCelda{255, 240, 240}));

TEST_F(Glifo, GlyphsOffTheScreenAreClipped)
{
    impriG(632, 470, 'A');
    EXPECT_EQ(diferenciasCopia(16, 64, 8, 10, 632, 470), 0);
    EXPECT_EQ(tinta(), (Mancha{79, 632, 470, 639, 479}));
    impriG(-16, 0, 'B');
    impriG(0, -16, 'B');
    impriG(640, 0, 'B');
    EXPECT_EQ(mancha(colorGlifo('B')).n, 0);
}

// ---- The grid ----

TEST_F(Glifo, IndexGStoresTheGrid)
{
    indexG(3, 5, 7, 9);
    EXPECT_EQ(INDEX_X, 3);
    EXPECT_EQ(INDEX_Y, 5);
    EXPECT_EQ(INDEX_W, 7);
    EXPECT_EQ(INDEX_H, 9);
}

TEST_F(Glifo, HalfSizeGridTakesEightPixelCellsEightApart)
{
    indexG(0, 0, 8, 8);
    printcG(100, 100, "AB");
    // 'A' is column 1 of row 4, 'B' column 2, of an 8x8 grid in the sheet's top-left 128x128;
    // the second takes in the key pixel of the 16x16 cell at (16, 32).
    EXPECT_EQ(diferenciasCopia(8, 32, 8, 8, 100, 100), 0);
    EXPECT_EQ(diferenciasCopia(16, 32, 8, 8, 108, 100), 0);
    EXPECT_EQ(tinta(), (Mancha{127, 100, 100, 115, 107}));
}

TEST_F(Glifo, GridCornerOffsetsEveryCell)
{
    indexG(16, 32, 16, 16);
    impriG(100, 100, 0);
    impriG(200, 100, 17);
    EXPECT_EQ(diferenciasCopia(16, 32, 16, 16, 100, 100), 0);
    EXPECT_EQ(diferenciasCopia(32, 48, 16, 16, 200, 100), 0);
}

// ---- Lines of text ----

struct CasoTexto {
    const char *nombre;
    std::string texto;
    friend std::ostream &operator<<(std::ostream &os, const CasoTexto &c) { return os << c.nombre; }
};

class Linea : public Glifo, public ::testing::WithParamInterface<CasoTexto> {};

TEST_P(Linea, DrawsEveryByteInItsCellSixteenApart)
{
    const std::string &t = GetParam().texto;
    printcG(50, 300, t.c_str());
    EXPECT_EQ(leerTexto(50, 300, static_cast<int>(t.size()) + 1), t + "#");
    EXPECT_EQ(tinta(), (Mancha{255 * static_cast<int>(t.size()), 50, 300,
                               50 + 16 * static_cast<int>(t.size()) - 1, 315}));
}

INSTANTIATE_TEST_SUITE_P(
    Glifo, Linea,
    ::testing::Values(CasoTexto{"StatusLine", "PUNTOS=0    VIDAS=3    NIVEL=0"},
                      CasoTexto{"LineFeedIsAGlyph", "A\nB"},
                      CasoTexto{"HighBytesUnsigned", "\xE9\xFF\x80"},
                      CasoTexto{"Countdown", "--5--"}),
    [](const ::testing::TestParamInfo<CasoTexto> &i) { return std::string(i.param.nombre); });

TEST_F(Glifo, EmptyTextDrawsNothing)
{
    printcG(50, 300, "");
    EXPECT_EQ(tinta().n, 0);
}

std::string cuarentaYCinco()
{
    std::string t;
    for (int i = 0; i < 45; ++i)
        t += static_cast<char>('0' + i);
    return t;
}

TEST_F(Glifo, OnlyTheFirstFortyCharactersAreDrawn)
{
    const std::string t = cuarentaYCinco();
    printcG(0, 100, t.c_str());
    EXPECT_EQ(leerTexto(0, 100, 40), t.substr(0, 40));
    EXPECT_EQ(tinta().x1, 639) << "the fortieth glyph stands at x + 624";
}

TEST_F(Glifo, NothingDrawnPastTheFortiethEvenWhereItWouldShow)
{
    // Started far enough left that glyphs 41 to 45 would land on the screen.
    const std::string t = cuarentaYCinco();
    printcG(-208, 100, t.c_str());
    EXPECT_EQ(leerTexto(0, 100, 28), t.substr(13, 27) + "#");
    EXPECT_EQ(tinta(), (Mancha{27 * 255, 0, 100, 431, 115}));
}

TEST_F(Glifo, FortyBytesWithoutTerminatorAreReadNoFurther)
{
    const std::vector<char> t(40, 'Z');  // a sanitised build catches a read past the end
    printcG(0, 0, t.data());
    EXPECT_EQ(leerTexto(0, 0, 40), std::string(40, 'Z'));
}

TEST_F(Glifo, NoWrapAtTheRightEdge)
{
    printcG(600, 50, "ABCD");
    EXPECT_EQ(tinta(), (Mancha{2 * 255 + 8 * 16 - 1, 600, 50, 639, 65}));
}

// ---- Numbers ----

struct CasoNumero {
    long n;
    const char *texto;
    friend std::ostream &operator<<(std::ostream &os, const CasoNumero &c) { return os << c.n; }
};

class Numero : public Glifo, public ::testing::WithParamInterface<CasoNumero> {};

TEST_P(Numero, DrawsTheLow32BitsInDecimal)
{
    const CasoNumero c = GetParam();
    const std::string t = c.texto;
    printnG(20, 30, c.n);
    EXPECT_EQ(leerTexto(20, 30, static_cast<int>(t.size()) + 1), t + "#");
    EXPECT_EQ(tinta().n, 255 * static_cast<int>(t.size()));
}

INSTANTIATE_TEST_SUITE_P(Glifo, Numero,
                         ::testing::Values(CasoNumero{-42, "-42"}, CasoNumero{0, "0"},
                                           CasoNumero{2147483647L, "2147483647"},
                                           CasoNumero{-2147483648L, "-2147483648"},
                                           CasoNumero{2147483648L, "-2147483648"},
                                           CasoNumero{4294967295L, "-1"},
                                           CasoNumero{4294967296L + 7, "7"},
                                           CasoNumero{-4294967301L, "-5"}));

// ---- The real sheet ----

TEST_F(Glifo, RealSheetStatusLineInksOnlyItsOwnCells)
{
    SDL_FreeSurface(dots);
    dots = load_image(ASSET_DIR "/nave.png");
    ASSERT_NE(dots, nullptr);
    // The keyed blit never writes the key colour, so on a key-filled screen all else is ink.
    const Uint32 clave = rgb(0, 255, 255);
    SDL_FillRect(screen, nullptr, clave);
    const std::string t = "PUNTOS=0    VIDAS=3    NIVEL=0";
    printcG(50, 460, t.c_str());
    const Mancha todo = manchaSi([clave](Uint32 p) { return p != clave; });
    EXPECT_GE(todo.x0, 50);
    EXPECT_LE(todo.x1, 529);
    EXPECT_GE(todo.y0, 460);
    EXPECT_LE(todo.y1, 475);
    for (size_t i = 0; i < t.size(); ++i) {
        int pintados = 0;
        for (int y = 460; y < 476; ++y)
            for (int x = 50 + 16 * static_cast<int>(i); x < 66 + 16 * static_cast<int>(i); ++x)
                pintados += pixel(x, y) != clave;
        EXPECT_EQ(pintados > 0, t[i] != ' ') << "character " << i << " '" << t[i] << "'";
    }
}

}  // namespace
