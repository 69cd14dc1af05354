// test_mundo.cpp -- the world: waves, firing, enemy movement, both hit tests and the world step
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "glifo.h"
#include "main.h"
#include "pantalla.h"

namespace {

// Waves and re-entries draw from rand(): the expected values are drawn here again, from the same
// seed and in the same order, and the next number shows how many calls were made.

struct VelIy {
    int32_t vel, iy;
};

// The speeds and vertical steps of a wave set up at `niv` from the current generator state.
std::vector<VelIy> oleadaDelAzar(int32_t niv)
{
    std::vector<VelIy> v(kEnemigos);
    for (VelIy &e : v) {
        e.vel = rand() % 10 + niv + 4;
        e.iy = rand() % 7;
    }
    v[7].vel += 3;
    v[13].vel += 3;
    return v;
}

struct Reentrada {
    int32_t y, vel, iy;
};

Reentrada reentradaDelAzar()
{
    Reentrada r;
    r.y = rand() % 480;
    r.vel = rand() % 10 + 4;
    r.iy = rand() % 5;
    if (rand() % 2 == 1)
        r.iy = -r.iy;
    return r;
}


class Mundo : public ::testing::Test {
protected:
    void SetUp() override { mundoVacio(); }
};

// ---- Wave set-up ----

class Oleada : public Mundo, public ::testing::WithParamInterface<int32_t> {};

TEST_P(Oleada, TwoColumnsOfSevenFromTheGenerator)
{
    nivel = GetParam();
    // Whatever the world held before, and the counters Inicializar leaves alone.
    for (Disparo &d : disparo)
        d = Disparo{123, 45, 1, 16};
    for (Enemigo &e : enemigo)
        e = Enemigo{-1, -2, -3, -4, 0, 9, 0};
    naveX = 300;
    naveY = 5;
    naveIX = -5;
    naveIY = 5;
    Puntos = 17;
    vidas = 2;
    navesVuelo = 6;
    naveE = 1;

    srand(1);  // the program never seeds: every run starts from this state
    Inicializar();
    const int siguiente = rand();
    srand(1);
    const std::vector<VelIy> azar = oleadaDelAzar(nivel);
    EXPECT_EQ(siguiente, rand()) << "a wave draws exactly 28 numbers";

    for (int i = 0; i < kEnemigos; ++i) {
        const Enemigo &e = enemigo[i];
        SCOPED_TRACE(i);
        const int tipo = (i == 7 || i == 13) ? 3 : (i < 7 ? 1 : 2);
        EXPECT_EQ(e.x, i < 7 ? 590 : 510);
        EXPECT_EQ(e.y, 64 * (i % 7) + 20);
        EXPECT_EQ(e.vel, azar[i].vel);
        EXPECT_EQ(e.iy, azar[i].iy);
        EXPECT_EQ(e.estado, 1);
        EXPECT_EQ(e.tipo, tipo);
        EXPECT_EQ(e.tam, 16);
        EXPECT_GE(e.vel, nivel + (tipo == 3 ? 7 : 4));
        EXPECT_LE(e.vel, nivel + (tipo == 3 ? 16 : 13));
        EXPECT_GE(e.iy, 0);
        EXPECT_LE(e.iy, 6);
    }
    EXPECT_EQ(naveX, 10);
    EXPECT_EQ(naveY, 220);
    EXPECT_EQ(naveIX, 0);
    EXPECT_EQ(naveIY, 0);
    for (const Disparo &d : disparo) {
        EXPECT_EQ(d.activo, 0);
        EXPECT_EQ(d.x, 123) << "a freed slot keeps its stale fields";
    }
    EXPECT_EQ(Puntos, 17);
    EXPECT_EQ(vidas, 2);
    EXPECT_EQ(nivel, GetParam());
    EXPECT_EQ(navesVuelo, 6);
    EXPECT_EQ(naveE, 1);
}

INSTANTIATE_TEST_SUITE_P(Mundo, Oleada, ::testing::Values(0, 1, 7));

TEST_F(Mundo, EveryRunStartsWithTheSameFirstWave)
{
    srand(1);
    Inicializar();
    const std::vector<Enemigo> primera(enemigo, enemigo + kEnemigos);
    srand(1);
    Inicializar();
    for (int i = 0; i < kEnemigos; ++i) {
        EXPECT_EQ(enemigo[i].vel, primera[i].vel);
        EXPECT_EQ(enemigo[i].iy, primera[i].iy);
    }
    // And the next wave differs: the generator goes on where the first left it.
    Inicializar();
    int iguales = 0;
    for (int i = 0; i < kEnemigos; ++i)
        iguales += enemigo[i].vel == primera[i].vel && enemigo[i].iy == primera[i].iy;
    EXPECT_LT(iguales, kEnemigos);
}

// ---- Firing ----

TEST_F(Mundo, ShotGoesToTheFirstFreeSlotAtTheNose)
{
    naveX = 100;
    naveY = 200;
    disparo[0] = Disparo{1, 1, 1, 16};
    disparo[1] = Disparo{2, 2, 1, 16};
    disparo[2] = Disparo{3, 3, 0, 0};
    disparo[3] = Disparo{4, 4, 0, 0};
    disparoGo();
    EXPECT_EQ(disparo[2].x, 132);
    EXPECT_EQ(disparo[2].y, 212);
    EXPECT_EQ(disparo[2].activo, 1);
    EXPECT_EQ(disparo[2].ix, 16);
    EXPECT_EQ(disparo[3].activo, 0) << "one shot per call";
    EXPECT_EQ(disparo[0].x, 1);
    EXPECT_EQ(disparo[1].x, 2);
}

TEST_F(Mundo, PressesBetweenStepsStackShotsAtOnePoint)
{
    naveX = 40;
    naveY = 60;
    disparoGo();
    disparoGo();
    for (int i : {0, 1}) {
        EXPECT_EQ(disparo[i].activo, 1);
        EXPECT_EQ(disparo[i].x, 72);
        EXPECT_EQ(disparo[i].y, 72);
    }
    EXPECT_EQ(disparo[2].activo, 0);
}

TEST_F(Mundo, FiveShotsInFlightLeaveNoRoom)
{
    for (int i = 0; i < kDisparos; ++i)
        disparo[i] = Disparo{100 + i, 50 + i, 1, 16};
    disparoGo();
    for (int i = 0; i < kDisparos; ++i) {
        EXPECT_EQ(disparo[i].x, 100 + i);
        EXPECT_EQ(disparo[i].y, 50 + i);
        EXPECT_EQ(disparo[i].activo, 1);
    }
}

// ---- Enemy movement ----

struct CasoMovimiento {
    const char *nombre;
    Enemigo antes;
    int32_t x, y, iy;  // after one step
    friend std::ostream &operator<<(std::ostream &os, const CasoMovimiento &c)
    {
        return os << c.nombre;
    }
};

class Movimiento : public Mundo, public ::testing::WithParamInterface<CasoMovimiento> {};

TEST_P(Movimiento, OneStepWithoutReentry)
{
    const CasoMovimiento &c = GetParam();
    enemigo[4] = c.antes;
    srand(3);
    const int primero = rand();
    srand(3);
    moverEnemigos();
    EXPECT_EQ(enemigo[4].x, c.x);
    EXPECT_EQ(enemigo[4].y, c.y);
    EXPECT_EQ(enemigo[4].iy, c.iy);
    EXPECT_EQ(enemigo[4].vel, c.antes.vel);
    EXPECT_EQ(enemigo[4].estado, c.antes.estado);
    EXPECT_EQ(rand(), primero) << "no number drawn without a re-entry";
}

// Enemy fields: x, y, vel, iy, estado, tipo, tam.
INSTANTIATE_TEST_SUITE_P(
    Mundo, Movimiento,
    ::testing::Values(
        CasoMovimiento{"Flying", {300, 200, 7, 3, 1, 1, 16}, 293, 203, 3},
        CasoMovimiento{"Exploding", {300, 200, 7, -3, 9, 2, 16}, 293, 197, -3},
        CasoMovimiento{"LastFrame", {300, 200, 7, 3, 10, 1, 16}, 293, 203, 3},
        CasoMovimiento{"Gone", {300, 200, 7, 3, 0, 1, 16}, 300, 200, 3},
        CasoMovimiento{"Kind3BelowBounces", {300, 458, 5, 5, 1, 3, 16}, 295, 463, -5},
        CasoMovimiento{"Kind3AboveBounces", {300, 2, 5, -5, 1, 3, 16}, 295, -3, 5},
        CasoMovimiento{"Kind3At460", {300, 455, 5, 5, 1, 3, 16}, 295, 460, 5},
        CasoMovimiento{"Kind3At0", {300, 5, 5, -5, 1, 3, 16}, 295, 0, -5},
        CasoMovimiento{"Kind3NegatedNotAimed", {300, 470, 5, -3, 1, 3, 16}, 295, 467, 3},
        CasoMovimiento{"Kind3LevelNeverBounces", {300, 470, 5, 0, 1, 3, 16}, 295, 470, 0},
        CasoMovimiento{"Kind1DoesNotBounce", {300, 458, 5, 5, 1, 1, 16}, 295, 463, 5},
        CasoMovimiento{"AtLeftLimit", {-45, 200, 5, 0, 1, 1, 16}, -50, 200, 0},
        CasoMovimiento{"AtTopLimit", {300, -45, 5, -5, 1, 1, 16}, 295, -50, -5},
        CasoMovimiento{"AtBottomLimit", {300, 515, 5, 5, 1, 1, 16}, 295, 520, 5}),
    [](const ::testing::TestParamInfo<CasoMovimiento> &i) { return std::string(i.param.nombre); });

struct CasoReentrada {
    const char *nombre;
    Enemigo antes;
    friend std::ostream &operator<<(std::ostream &os, const CasoReentrada &c)
    {
        return os << c.nombre;
    }
};

class Reentra : public Mundo, public ::testing::WithParamInterface<CasoReentrada> {};

TEST_P(Reentra, AtX700WithFourNumbersAndNoLevelBonus)
{
    const CasoReentrada &c = GetParam();
    nivel = 20;
    bool subiendo = false, bajando = false;
    for (unsigned semilla = 1; semilla <= 20; ++semilla) {
        SCOPED_TRACE(semilla);
        enemigo[6] = c.antes;
        srand(semilla);
        moverEnemigos();
        const int siguiente = rand();
        srand(semilla);
        const Reentrada r = reentradaDelAzar();
        EXPECT_EQ(siguiente, rand()) << "a re-entry draws exactly 4 numbers";
        EXPECT_EQ(enemigo[6].x, 700);
        EXPECT_EQ(enemigo[6].y, r.y);
        EXPECT_EQ(enemigo[6].vel, r.vel);
        EXPECT_EQ(enemigo[6].iy, r.iy);
        EXPECT_EQ(enemigo[6].estado, c.antes.estado);
        EXPECT_EQ(enemigo[6].tipo, c.antes.tipo);
        EXPECT_GE(enemigo[6].vel, 4);
        EXPECT_LE(enemigo[6].vel, 13);
        subiendo |= r.iy < 0;
        bajando |= r.iy > 0;
    }
    EXPECT_TRUE(subiendo && bajando) << "both signs of the vertical step were drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Mundo, Reentra,
    ::testing::Values(CasoReentrada{"PastTheLeft", {-41, 200, 10, 0, 1, 1, 16}},
                      CasoReentrada{"AboveTheTop", {300, -46, 4, -5, 1, 2, 16}},
                      CasoReentrada{"BelowTheBottom", {300, 516, 4, 5, 1, 1, 16}},
                      CasoReentrada{"Kind3GetsNoExtraSpeed", {-45, 200, 16, 0, 1, 3, 16}},
                      CasoReentrada{"ExplodingKeepsItsState", {-45, 200, 10, 0, 9, 1, 16}}),
    [](const ::testing::TestParamInfo<CasoReentrada> &i) { return std::string(i.param.nombre); });

struct CasoVaiven {
    int32_t y, iy;
    std::vector<int32_t> ys;  // heights after each step
    friend std::ostream &operator<<(std::ostream &os, const CasoVaiven &c)
    {
        return os << "y " << c.y << " iy " << c.iy;
    }
};

class Vaiven : public Mundo, public ::testing::WithParamInterface<CasoVaiven> {};

// A kind-3 enemy that re-enters low and is not back above 460 after its first step jitters.
TEST_P(Vaiven, Kind3BelowTheBounceLine)
{
    const CasoVaiven &c = GetParam();
    enemigo[0] = Enemigo{700, c.y, 4, c.iy, 1, 3, 16};
    for (size_t paso = 0; paso < c.ys.size(); ++paso) {
        moverEnemigos();
        EXPECT_EQ(enemigo[0].y, c.ys[paso]) << "step " << paso;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mundo, Vaiven,
    ::testing::Values(CasoVaiven{470, 3, {473, 470, 473, 470, 473, 470}},
                      CasoVaiven{470, -4, {466, 470, 466, 470, 466, 470}},
                      CasoVaiven{463, -4, {459, 455, 451, 447}},  // back above the line: escapes
                      CasoVaiven{470, 0, {470, 470, 470, 470}}));

// ---- Shots against enemies ----

struct Desfase {
    int dx, dy;
    bool toca;
    friend std::ostream &operator<<(std::ostream &os, const Desfase &d)
    {
        return os << d.dx << "," << d.dy;
    }
};

class TiroContraCaja : public Mundo, public ::testing::WithParamInterface<Desfase> {};

TEST_P(TiroContraCaja, OnlyTheShotsPointAgainstA25PixelBox)
{
    const Desfase d = GetParam();
    enemigo[3] = Enemigo{300, 200, 5, 0, 1, 1, 16};
    disparo[1] = Disparo{300 + d.dx, 200 + d.dy, 1, 16};
    EXPECT_EQ(colisionDis(), 0);
    EXPECT_EQ(enemigo[3].estado, d.toca ? 9 : 1);
    EXPECT_EQ(disparo[1].activo, d.toca ? 0 : 1);
    EXPECT_EQ(Puntos, d.toca ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Mundo, TiroContraCaja,
                         ::testing::Values(Desfase{0, 0, true}, Desfase{24, 24, true},
                                           Desfase{24, 0, true}, Desfase{0, 24, true},
                                           Desfase{12, 12, true}, Desfase{25, 0, false},
                                           Desfase{0, 25, false}, Desfase{-1, 0, false},
                                           Desfase{0, -1, false}, Desfase{-30, 2, false}));

TEST_F(Mundo, OnlyShotsInFlightAndFlyingEnemiesMeet)
{
    disparo[0] = Disparo{300, 200, 0, 16};
    enemigo[0] = Enemigo{290, 190, 5, 0, 1, 1, 16};
    disparo[1] = Disparo{100, 100, 1, 16};
    enemigo[1] = Enemigo{95, 95, 5, 0, 9, 1, 16};
    enemigo[2] = Enemigo{95, 95, 5, 0, 10, 1, 16};
    enemigo[3] = Enemigo{95, 95, 5, 0, 0, 1, 16};
    enemigo[4] = Enemigo{95, 95, 5, 0, 5, 1, 16};
    colisionDis();
    EXPECT_EQ(enemigo[0].estado, 1);
    EXPECT_EQ(enemigo[1].estado, 9);
    EXPECT_EQ(enemigo[2].estado, 10);
    EXPECT_EQ(enemigo[3].estado, 0);
    EXPECT_EQ(enemigo[4].estado, 5);
    EXPECT_EQ(disparo[1].activo, 1);
    EXPECT_EQ(Puntos, 0);
}

TEST_F(Mundo, OneShotTakesEveryEnemyItsPointLiesIn)
{
    enemigo[2] = Enemigo{300, 200, 5, 0, 1, 1, 16};
    enemigo[9] = Enemigo{310, 210, 5, 0, 1, 2, 16};
    enemigo[10] = Enemigo{340, 210, 5, 0, 1, 2, 16};
    disparo[0] = Disparo{312, 212, 1, 16};
    colisionDis();
    EXPECT_EQ(enemigo[2].estado, 9);
    EXPECT_EQ(enemigo[9].estado, 9);
    EXPECT_EQ(enemigo[10].estado, 1);
    EXPECT_EQ(disparo[0].activo, 0);
    EXPECT_EQ(Puntos, 2);
}

TEST_F(Mundo, TheLowerNumberedOfTwoShotsTakesTheEnemy)
{
    enemigo[5] = Enemigo{300, 200, 5, 0, 1, 1, 16};
    disparo[3] = Disparo{305, 205, 1, 16};
    disparo[1] = Disparo{310, 210, 1, 16};
    colisionDis();
    EXPECT_EQ(enemigo[5].estado, 9);
    EXPECT_EQ(disparo[1].activo, 0);
    EXPECT_EQ(disparo[3].activo, 1);
    EXPECT_EQ(Puntos, 1);
}

// ---- Enemies against the ship ----

class ChoqueConNave : public Mundo, public ::testing::WithParamInterface<Desfase> {};

TEST_P(ChoqueConNave, BoxesTouchingCount)
{
    const Desfase d = GetParam();
    naveX = 200;
    naveY = 200;
    enemigo[8] = Enemigo{200 + d.dx, 200 + d.dy, 5, 0, 1, 2, 16};
    EXPECT_EQ(colisionNave(), d.toca);
    EXPECT_EQ(enemigo[8].estado, d.toca ? 9 : 1);
}

INSTANTIATE_TEST_SUITE_P(Mundo, ChoqueConNave,
                         ::testing::Values(Desfase{-20, 0, true}, Desfase{-21, 0, false},
                                           Desfase{45, 0, true}, Desfase{46, 0, false},
                                           Desfase{0, -21, true}, Desfase{0, -22, false},
                                           Desfase{0, 21, true}, Desfase{0, 22, false},
                                           Desfase{-20, -21, true}, Desfase{45, 21, true},
                                           Desfase{46, 21, false}, Desfase{-21, -22, false}));

TEST_F(Mundo, OnlyTheFirstEnemyOnTheShipExplodes)
{
    naveX = 200;
    naveY = 200;
    enemigo[2] = Enemigo{210, 200, 5, 0, 1, 1, 16};
    enemigo[5] = Enemigo{200, 205, 5, 0, 1, 1, 16};
    EXPECT_TRUE(colisionNave());
    EXPECT_EQ(enemigo[2].estado, 9);
    EXPECT_EQ(enemigo[5].estado, 1);
}

TEST_F(Mundo, ExplodingAndGoneEnemiesNeverHitTheShip)
{
    naveX = 200;
    naveY = 200;
    const int32_t estados[] = {0, 9, 10, 5};
    for (int i = 0; i < 4; ++i)
        enemigo[i] = Enemigo{210, 205, 5, 0, estados[i], 1, 16};
    EXPECT_FALSE(colisionNave());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(enemigo[i].estado, estados[i]);
}

// ---- The world step ----

// pasoMundo draws its frame, so it needs a screen and the two pictures.
class Paso : public Pantalla {
protected:
    void SetUp() override
    {
        Pantalla::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        dots = hojaDePrueba();
        background = superficie(kW, kH, rgb(20, 40, 60));
        indexG(0, 0, 16, 16);
        mundoVacio();
        // One enemy far out on the right keeps the wave from being cleared (which would pause
        // for seconds) and never meets the ship.
        enemigo[13] = Enemigo{2000, 100, 0, 0, 1, 1, 16};
    }
    void TearDown() override
    {
        SDL_FreeSurface(dots);
        SDL_FreeSurface(background);
        dots = background = nullptr;
    }
};

struct CasoBorde {
    const char *nombre;
    int32_t x, y, ix, iy;
    int pasos;
    int32_t xFin, yFin;
    friend std::ostream &operator<<(std::ostream &os, const CasoBorde &c) { return os << c.nombre; }
};

class Bordes : public Paso, public ::testing::WithParamInterface<CasoBorde> {};

// The edges are tested before the move, so the ship stops one step beyond them.
TEST_P(Bordes, ShipComesToRestOneStepBeyondTheEdge)
{
    const CasoBorde &c = GetParam();
    naveX = c.x;
    naveY = c.y;
    naveIX = c.ix;
    naveIY = c.iy;
    for (int i = 0; i < c.pasos; ++i)
        ASSERT_FALSE(pasoMundo());
    EXPECT_EQ(naveX, c.xFin);
    EXPECT_EQ(naveY, c.yFin);
    if (naveX == -5 || naveX == 575) {
        EXPECT_EQ(naveIX, 0);
    }
    if (naveY == -5 || naveY == 465) {
        EXPECT_EQ(naveIY, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mundo, Bordes,
    ::testing::Values(CasoBorde{"Top", 10, 220, 0, -5, 200, 10, -5},
                      CasoBorde{"Bottom", 10, 220, 0, 5, 200, 10, 465},
                      CasoBorde{"Left", 10, 220, -5, 0, 200, -5, 220},
                      CasoBorde{"Right", 10, 220, 5, 0, 200, 575, 220},
                      CasoBorde{"DiagonalKeepsTheFreeAxis", 10, 220, 5, -5, 200, 575, -5},
                      CasoBorde{"ReachesZeroThenOneMore", 10, 5, 0, -5, 1, 10, 0},
                      CasoBorde{"LeavesTheEdgeAgain", -5, -5, 5, 5, 1, 0, 0}),
    [](const ::testing::TestParamInfo<CasoBorde> &i) { return std::string(i.param.nombre); });

TEST_F(Paso, ShotsScoreWhereTheLastFrameShowedThem)
{
    // The shot sits on the enemy's right limit: it hits before the enemy moves 10 to the left
    // and before drawing moves the shot 16 to the right.
    enemigo[0] = Enemigo{300, 200, 10, 0, 1, 1, 16};
    disparo[0] = Disparo{324, 200, 1, 16};
    EXPECT_FALSE(pasoMundo());
    EXPECT_EQ(Puntos, 1);
    EXPECT_EQ(disparo[0].activo, 0);
    EXPECT_EQ(enemigo[0].x, 290) << "the exploding enemy moved on";
    EXPECT_EQ(enemigo[0].estado, 10) << "and the frame drew its first explosion";
}

TEST_F(Paso, TheShipIsTestedWhereItHasJustMoved)
{
    // Touching the ship where it was, out of reach where it moves to: no collision.
    naveX = 100;
    naveY = 100;
    naveIX = -5;
    enemigo[0] = Enemigo{145, 100, 0, 0, 1, 1, 16};
    EXPECT_FALSE(pasoMundo());
    EXPECT_EQ(naveX, 95);
    EXPECT_EQ(enemigo[0].estado, 1);
}

TEST_F(Paso, EveryEnemyNotGoneKeepsTheWaveGoing)
{
    enemigo[0] = Enemigo{300, 100, 0, 0, 9, 1, 16};
    enemigo[1] = Enemigo{300, 150, 0, 0, 10, 1, 16};
    enemigo[2] = Enemigo{300, 200, 0, 0, 5, 1, 16};
    EXPECT_FALSE(pasoMundo());
    EXPECT_EQ(navesVuelo, 4);
    EXPECT_FALSE(pasoMundo());
    EXPECT_EQ(navesVuelo, 3) << "the first explosion is in its last frame";
    EXPECT_FALSE(pasoMundo());
    EXPECT_EQ(navesVuelo, 2);
    EXPECT_EQ(nivel, 0);
    EXPECT_EQ(enemigo[13].x, 2000) << "no new wave";
}

TEST_F(Paso, TheLastExplosionIsDrawnToItsEndBeforeTheWaveIsCleared)
{
    enemigo[13].estado = 0;
    enemigo[4] = Enemigo{300, 100, 6, 0, 9, 2, 16};
    EXPECT_FALSE(pasoMundo());
    EXPECT_EQ(navesVuelo, 1);
    EXPECT_EQ(enemigo[4].estado, 10);
    EXPECT_FALSE(pasoMundo());
    EXPECT_EQ(navesVuelo, 1);
    EXPECT_EQ(enemigo[4].estado, 0);
    EXPECT_EQ(nivel, 0);
    EXPECT_EQ(enemigo[4].x, 288) << "still the old wave";
    // The next step clears the wave, with its pause and countdown: see test_secuencias.cpp.
}

}  // namespace

// The step is due once the tick count is strictly past the deadline, and the pace holds when
// the 32-bit tick count wraps around between two steps.
TEST(PasoVencido, StrictlyPastTheDeadlineAcrossTheWrap)
{
    struct Caso {
        uint32_t paso;   // tick count at the start of the last step
        uint32_t ahora;
        bool vencido;
    };
    const Caso casos[] = {
        {0xFFFFFFCEu, 0, false},  // the deadline 0 of a fresh start
        {0xFFFFFFCEu, 1, true},
        {1000, 1050, false},
        {1000, 1051, true},
        {1000, 1020, false},
        {0xFFFFFFF0u, 0xFFFFFFF5u, false},  // the deadline itself has wrapped to 0x22
        {0xFFFFFFF0u, 0x10, false},
        {0xFFFFFFF0u, 0x22, false},
        {0xFFFFFFF0u, 0x23, true},
        {0xFFFFFFE0u, 0xFFFFFFFFu, false},  // the deadline lies exactly on the wrap
        {0xFFFFFFE0u, 0x13, true},
    };
    for (const Caso &c : casos) {
        tiempoX = c.paso + 50;
        EXPECT_EQ(pasoVencido(c.ahora), c.vencido) << "step at " << c.paso << ", now " << c.ahora;
    }
}
