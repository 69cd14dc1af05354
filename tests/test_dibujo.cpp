// test_dibujo.cpp -- playfield drawing: sprites, shots, explosions and whole frames on the screen
#include <algorithm>
#include <climits>
#include <string>

#include "glifo.h"
#include "main.h"
#include "pantalla.h"

namespace {

class Dibujo : public Pantalla {
protected:
    void SetUp() override
    {
        Pantalla::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        hojaYFondo();
        mundoVacio();
        naveX = 100;
        naveY = 100;
        naveE = 0;
    }
    void TearDown() override
    {
        SDL_FreeSurface(dots);
        SDL_FreeSurface(background);
        dots = background = nullptr;
    }

    static Uint32 antes() { return rgb(90, 0, 0); }  // what a previous frame left on the screen

    static int tinta()
    {
        const Uint32 f = fondo();
        return manchaSi([f](Uint32 p) { return p != f; }).n;
    }

    // Cell c shows with its corner at (x, y), clipped by the screen, and nothing else shows.
    static ::testing::AssertionResult soloEsto(const CeldaHoja &c, int x, int y)
    {
        const Mancha m = mancha(colorDe(c)), e = manchaEsperada(c, x, y);
        if (!(m == e))
            return ::testing::AssertionFailure() << "the cell shows " << m << ", expected " << e;
        if (tinta() != e.n)
            return ::testing::AssertionFailure() << tinta() - e.n << " other pixels were drawn";
        return ::testing::AssertionSuccess();
    }

};

// ---- Sprite cells ----

struct CasoRect {
    int sx, sy, dx, dy, w, h;
    friend std::ostream &operator<<(std::ostream &os, const CasoRect &c)
    {
        return os << c.sx << "," << c.sy << " " << c.w << "x" << c.h << " to " << c.dx << ","
                  << c.dy;
    }
};

class Imprixxx : public Dibujo, public ::testing::WithParamInterface<CasoRect> {};

TEST_P(Imprixxx, CopiesTheSheetRectangleWithItsKey)
{
    const CasoRect c = GetParam();
    imprixxx(c.sx, c.sy, c.dx, c.dy, c.w, c.h);
    EXPECT_TRUE(soloEsto(hoja::enemigo1, 100, 100));
    EXPECT_EQ(pixel(101, 101), fondo());
}

// Only the low 16 bits of each value reach the blit.
INSTANTIATE_TEST_SUITE_P(Dibujo, Imprixxx,
                         ::testing::Values(CasoRect{24, 324, 100, 100, 24, 24},
                                           CasoRect{24 + 65536, 324 - 65536, 100 + 65536,
                                                    100 - 65536, 24 + 65536, 24 + 2 * 65536}));

TEST_F(Dibujo, ShipFlipsItsFrameOnEveryDraw)
{
    // naveE 0, as at program start: the first ship drawn shows the first frame.
    for (int vez = 0; vez < 4; ++vez) {
        limpiar();
        printNave();
        const bool primero = vez % 2 == 0;
        EXPECT_EQ(naveE, primero ? 1 : 0);
        EXPECT_TRUE(soloEsto(primero ? hoja::nave0 : hoja::nave1, 100, 100)) << "draw " << vez;
    }
}

// ---- Shots ----

struct CasoDisparo {
    int32_t x;
    uint8_t activo;
    int32_t xDespues;
    uint8_t activoDespues;
    friend std::ostream &operator<<(std::ostream &os, const CasoDisparo &c)
    {
        return os << "x " << c.x << (c.activo ? " in flight" : " free");
    }
};

class Disparos : public Dibujo, public ::testing::WithParamInterface<CasoDisparo> {};

TEST_P(Disparos, MoveSixteenAndRetirePastTheEdge)
{
    const CasoDisparo c = GetParam();
    disparo[2] = Disparo{c.x, 200, c.activo, 16};
    printDisparos();
    EXPECT_EQ(disparo[2].x, c.xDespues);
    EXPECT_EQ(disparo[2].activo, c.activoDespues);
    if (c.activo)
        EXPECT_TRUE(soloEsto(hoja::disparo, c.xDespues, 200));  // even in the draw that retires it
    else
        EXPECT_EQ(tinta(), 0);
}

INSTANTIATE_TEST_SUITE_P(Dibujo, Disparos,
                         ::testing::Values(CasoDisparo{100, 1, 116, 1}, CasoDisparo{600, 1, 616, 1},
                                           CasoDisparo{624, 1, 640, 1}, CasoDisparo{625, 1, 641, 0},
                                           CasoDisparo{640, 1, 656, 0},
                                           CasoDisparo{100, 0, 100, 0}));

TEST_F(Dibujo, ShotAtExactly640FliesOneMoreDraw)
{
    disparo[0] = Disparo{608, 50, 1, 16};
    const int32_t xs[] = {624, 640, 656, 656};
    const uint8_t activos[] = {1, 1, 0, 0};
    for (int vez = 0; vez < 4; ++vez) {
        printDisparos();
        EXPECT_EQ(disparo[0].x, xs[vez]) << "draw " << vez;
        EXPECT_EQ(disparo[0].activo, activos[vez]) << "draw " << vez;
    }
}

// ---- Enemies and explosions ----

struct CasoEnemigo {
    int32_t estado, tipo;
    const CeldaHoja *celda;  // null: nothing drawn
    int32_t estadoDespues;
    friend std::ostream &operator<<(std::ostream &os, const CasoEnemigo &c)
    {
        return os << "estado " << c.estado << " tipo " << c.tipo;
    }
};

class Enemigos : public Dibujo, public ::testing::WithParamInterface<CasoEnemigo> {};

TEST_P(Enemigos, DrawTheCellOfTheirStateAndKind)
{
    const CasoEnemigo c = GetParam();
    enemigo[5] = Enemigo{200, 150, 7, 2, c.estado, c.tipo, 16};
    printEnemigos();
    if (c.celda)
        EXPECT_TRUE(soloEsto(*c.celda, 200, 150));
    else
        EXPECT_EQ(tinta(), 0);
    EXPECT_EQ(enemigo[5].estado, c.estadoDespues);
    EXPECT_EQ(enemigo[5].x, 200) << "drawing does not move enemies";
}

INSTANTIATE_TEST_SUITE_P(
    Dibujo, Enemigos,
    ::testing::Values(CasoEnemigo{1, 1, &hoja::enemigo1, 1}, CasoEnemigo{1, 2, &hoja::enemigo2, 1},
                      CasoEnemigo{1, 3, &hoja::enemigo3, 1}, CasoEnemigo{1, 0, nullptr, 1},
                      CasoEnemigo{1, 4, nullptr, 1}, CasoEnemigo{9, 2, &hoja::explosion1, 10},
                      CasoEnemigo{10, 3, &hoja::explosion2, 0}, CasoEnemigo{0, 1, nullptr, 0},
                      CasoEnemigo{5, 1, nullptr, 5}));

TEST_F(Dibujo, AnExplosionLastsTwoDraws)
{
    enemigo[0] = Enemigo{300, 200, 5, 0, 9, 1, 16};
    printEnemigos();
    EXPECT_TRUE(soloEsto(hoja::explosion1, 300, 200));
    limpiar();
    printEnemigos();
    EXPECT_TRUE(soloEsto(hoja::explosion2, 300, 200));
    limpiar();
    printEnemigos();
    EXPECT_EQ(tinta(), 0);
    EXPECT_EQ(enemigo[0].estado, 0);
}

struct Posicion {
    int x, y;
    friend std::ostream &operator<<(std::ostream &os, const Posicion &p)
    {
        return os << p.x << "," << p.y;
    }
};

class Recorte : public Dibujo, public ::testing::WithParamInterface<Posicion> {};

// Enemies enter at x 700 and leave past x -50: the blit clips them, nothing wraps round.
TEST_P(Recorte, SpritesPartlyOffTheScreenAreClipped)
{
    const Posicion p = GetParam();
    enemigo[0] = Enemigo{p.x, p.y, 5, 0, 1, 1, 16};
    printEnemigos();
    EXPECT_TRUE(soloEsto(hoja::enemigo1, p.x, p.y));
}

INSTANTIATE_TEST_SUITE_P(Dibujo, Recorte,
                         ::testing::Values(Posicion{630, 100}, Posicion{700, 100},
                                           Posicion{640, 100}, Posicion{-10, 100},
                                           Posicion{-24, 100}, Posicion{-50, 100},
                                           Posicion{100, 470}, Posicion{100, -10},
                                           Posicion{630, 470}, Posicion{100, 480}));

// ---- Whole frames ----

TEST_F(Dibujo, FrameLayersBackgroundShotsShipEnemiesStatus)
{
    SDL_FillRect(screen, nullptr, antes());
    disparo[0] = Disparo{144, 130, 1, 16};  // drawn at (160, 130), under enemy 1
    disparo[1] = Disparo{104, 115, 1, 16};  // drawn at (120, 115), under the ship
    enemigo[0] = Enemigo{140, 104, 3, 0, 1, 1, 16};
    enemigo[1] = Enemigo{150, 110, 3, 0, 1, 2, 16};
    enemigo[2] = Enemigo{50, 450, 3, 0, 1, 3, 16};  // under the status line
    enemigo[3] = Enemigo{300, 300, 3, 0, 9, 1, 16};
    printPanta();

    EXPECT_EQ(pixel(600, 50), fondo()) << "the background covers the previous frame";
    EXPECT_EQ(pixel(180, 131), colorDe(hoja::disparo));
    EXPECT_EQ(pixel(125, 116), colorDe(hoja::nave0)) << "ship over shot";
    EXPECT_EQ(pixel(145, 111), colorDe(hoja::enemigo1)) << "enemy over ship";
    EXPECT_EQ(pixel(141, 105), colorDe(hoja::nave0)) << "the ship shows through the enemy's key";
    EXPECT_EQ(pixel(165, 131), colorDe(hoja::enemigo2)) << "enemy over shot";
    EXPECT_EQ(pixel(160, 115), colorDe(hoja::enemigo2)) << "later enemy over earlier";
    EXPECT_EQ(pixel(152, 112), colorDe(hoja::enemigo1)) << "the earlier shows through the key";
    EXPECT_EQ(pixel(58, 455), colorDe(hoja::enemigo3));
    EXPECT_EQ(pixel(58, 465), colorGlifo('P')) << "status line over enemy";
    EXPECT_EQ(pixel(310, 310), colorDe(hoja::explosion1));

    // Drawing the frame advanced the animations by one step.
    EXPECT_EQ(disparo[0].x, 160);
    EXPECT_EQ(disparo[1].x, 120);
    EXPECT_EQ(naveE, 1);
    EXPECT_EQ(enemigo[3].estado, 10);
}

struct CasoEstado {
    int32_t puntos, vidas, nivel;
    std::string texto;
    friend std::ostream &operator<<(std::ostream &os, const CasoEstado &c)
    {
        return os << c.puntos << "," << c.vidas << "," << c.nivel;
    }
};

class LineaDeEstado : public Dibujo, public ::testing::WithParamInterface<CasoEstado> {};

TEST_P(LineaDeEstado, ShowsScoreLivesAndLevel)
{
    const CasoEstado c = GetParam();
    Puntos = c.puntos;
    vidas = c.vidas;
    nivel = c.nivel;
    printPanta();
    // At most 40 characters are drawn, of which the first 37 reach the screen.
    const std::string dibujado = c.texto.substr(0, 40) + "#";
    const int celdas = std::min<int>(static_cast<int>(dibujado.size()), 37);
    EXPECT_EQ(leerTexto(50, 460, celdas), dibujado.substr(0, celdas));
}

INSTANTIATE_TEST_SUITE_P(
    Dibujo, LineaDeEstado,
    ::testing::Values(CasoEstado{0, 3, 0, "PUNTOS=0    VIDAS=3    NIVEL=0"},
                      CasoEstado{123, 1, 17, "PUNTOS=123    VIDAS=1    NIVEL=17"},
                      CasoEstado{INT_MIN, INT_MIN, INT_MIN,
                                 "PUNTOS=-2147483648    VIDAS=-2147483648    NIVEL=-2147483648"}));

TEST_F(Dibujo, StatusLineOfANewGameCoversItsThirtyCells)
{
    printPanta();
    const Uint32 f = fondo();
    EXPECT_EQ(manchaSi([f](Uint32 p) { return p != f; }, 400, kH - 1),
              (Mancha{30 * 255, 50, 460, 529, 475}));
}

TEST_F(Dibujo, BackgroundCopyLeavesKeyPixelsAndWhatLiesOutsideThePicture)
{
    SDL_Rect clave = {200, 200, 10, 10};
    SDL_FillRect(background, &clave, rgb(0, 255, 255));
    SDL_FillRect(screen, nullptr, antes());
    printPanta();
    EXPECT_EQ(pixel(205, 205), antes());
    EXPECT_EQ(pixel(195, 195), fondo());

    SDL_FreeSurface(background);
    background = superficie(320, 240, fondo());
    SDL_FillRect(screen, nullptr, antes());
    printPanta();
    EXPECT_EQ(pixel(319, 239), fondo());
    EXPECT_EQ(pixel(320, 100), antes());
    EXPECT_EQ(pixel(100, 240), antes());
}

}  // namespace
