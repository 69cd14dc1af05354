// test_secuencias.cpp -- the order of pauses, frames and sounds of the countdown, the ship's
// destruction and the world step's interludes on a recorded clock, and the calls of start-up
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "glifo.h"
#include "grabadora.h"
#include "main.h"
#include "pantalla.h"

namespace {

using Guion = std::vector<std::string>;

Guion &operator+=(Guion &a, const Guion &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Guion operator+(Guion a, const Guion &b)
{
    return a += b;
}

// Stand-ins for the seven chunks: the fake mixer only compares the pointers.
Mix_Chunk fichas[7];

Guion registro()
{
    return grabadora::guion();
}

Guion cuenta()
{
    Guion g;
    for (int n = 5; n >= 1; --n)
        g += {"flip", "flip", "play abeep", "delay 1000"};
    return g;
}

Guion muerte()
{
    Guion g = {"play amuerte"};
    for (int i = 0; i < 19; ++i)
        g += {"flip", "delay 100", "flip", "delay 100"};
    g.push_back("delay 600");
    return g;
}

class Secuencia : public Pantalla {
protected:
    void SetUp() override
    {
        Pantalla::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        hojaYFondo();
        Mix_Chunk **chunks[] = {&acomer4, &adisparo, &amuerte, &avolver, &aover, &ainit, &abeep};
        for (int i = 0; i < 7; ++i)
            *chunks[i] = &fichas[i];
        srand(1);
        Inicializar();
        Puntos = 0;
        vidas = 3;
        nivel = 0;
        naveE = 0;
        grabadora::ponerReloj(1000);
    }
    void TearDown() override
    {
        grabadora::parar();
        SDL_FreeSurface(dots);
        SDL_FreeSurface(background);
        dots = background = nullptr;
    }


    // Puts a recorded frame back on the screen, for the screen's pixel helpers.
    static void mostrar(const grabadora::Llamada &flip)
    {
        ASSERT_TRUE(flip.foto);
        for (int y = 0; y < kH; ++y)
            memcpy(static_cast<Uint8 *>(screen->pixels) + y * screen->pitch,
                   flip.foto->data() + static_cast<size_t>(y) * kW, kW * sizeof(Uint32));
    }

    static const grabadora::Llamada &llamada(size_t i) { return grabadora::llamadas().at(i); }

    // The enemies that Inicializar sets up at level `niv` from seed `semilla`; the world is
    // left as it was.
    static std::vector<Enemigo> oleada(unsigned semilla, int32_t niv)
    {
        const std::vector<Enemigo> antes(enemigo, enemigo + kEnemigos);
        const std::vector<Disparo> disparos(disparo, disparo + kDisparos);
        const int32_t x = naveX, y = naveY, ix = naveIX, iy = naveIY, n = nivel;
        nivel = niv;
        srand(semilla);
        Inicializar();
        std::vector<Enemigo> nueva(enemigo, enemigo + kEnemigos);
        std::copy(antes.begin(), antes.end(), enemigo);
        std::copy(disparos.begin(), disparos.end(), disparo);
        naveX = x;
        naveY = y;
        naveIX = ix;
        naveIY = iy;
        nivel = n;
        return nueva;
    }

    // The wave after one moverEnemigos, none of them far enough to re-enter or bounce.
    static void esperaMovidaUnaVez(const std::vector<Enemigo> &nueva)
    {
        for (int i = 0; i < kEnemigos; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(enemigo[i].x, nueva[i].x - nueva[i].vel);
            EXPECT_EQ(enemigo[i].y, nueva[i].y + nueva[i].iy);
            EXPECT_EQ(enemigo[i].vel, nueva[i].vel);
            EXPECT_EQ(enemigo[i].estado, 1);
        }
    }
};

// SDL's own threads (audio, timer) pause and read the clock too: they must not end up in the log
// nor be put to sleep on the recorded clock.
TEST_F(Secuencia, OtherThreadsGetTheRealDelayAndClock)
{
    const Uint32 virtual_ = 0x40000000;  // twelve days: no real count since start-up gets here
    grabadora::ponerReloj(virtual_);
    grabadora::empezar();
    Uint32 visto = virtual_;
    SDL_Thread *t = SDL_CreateThread(
        [](void *p) -> int {
            SDL_Delay(2);
            *static_cast<Uint32 *>(p) = SDL_GetTicks();
            return 0;
        },
        &visto);
    ASSERT_NE(t, nullptr);
    SDL_WaitThread(t, nullptr);
    EXPECT_TRUE(registro().empty());
    EXPECT_LT(visto, virtual_);
    EXPECT_EQ(grabadora::reloj(), virtual_);
}

// ---- Start-up ----

// The game never reads the mouse and its pauses read no events: pointer motion is kept out of the
// queue from the moment the window opens, and every other event is queued as before.
TEST_F(Secuencia, StartUpKeepsPointerMotionOutOfTheQueue)
{
    grabadora::empezar();
    ::testing::internal::CaptureStdout();
    const int arriba = init(640, 480);
    ::testing::internal::GetCapturedStdout();
    grabadora::parar();
    ASSERT_EQ(arriba, 1);
    EXPECT_EQ(registro(),
              (Guion{"mode 640x480x32 0x0", "event " + std::to_string(SDL_MOUSEMOTION) + " ignore"}));
    EXPECT_EQ(SDL_EventState(SDL_MOUSEMOTION, SDL_QUERY), SDL_IGNORE);
    for (Uint8 tipo : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_KEYDOWN, SDL_KEYUP, SDL_QUIT,
                       SDL_ACTIVEEVENT, SDL_VIDEOEXPOSE})
        EXPECT_EQ(SDL_EventState(tipo, SDL_QUERY), SDL_ENABLE) << static_cast<int>(tipo);
    // The mixer's thread must be gone before exit unloads the SDL below a layered SDL 1.2.
    Mix_CloseAudio();
    SDL_Quit();
}

// ---- Countdown and destruction ----

TEST_F(Secuencia, CountdownShowsEachSecondTwiceAndBeeps)
{
    grabadora::empezar(true);
    cuentaAtras();
    EXPECT_EQ(registro(), cuenta());
    EXPECT_EQ(grabadora::reloj(), 6000u);

    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(5 - k);
        const CeldaHoja &nave = k % 2 == 0 ? hoja::nave0 : hoja::nave1;
        mostrar(llamada(4 * k));
        EXPECT_EQ(leerTexto(290, 240, 6), "######") << "first without the number";
        EXPECT_EQ(leerTexto(50, 460, 6), "PUNTOS");
        EXPECT_EQ(pixel(30, 230), colorDe(nave)) << "the ship changes frame once a second";
        EXPECT_EQ(pixel(600, 30), colorDe(hoja::enemigo1)) << "the wave stands still";
        EXPECT_EQ(enemigo[0].x, 590);
        mostrar(llamada(4 * k + 1));
        EXPECT_EQ(leerTexto(290, 240, 6), "--" + std::to_string(5 - k) + "--#");
        EXPECT_EQ(pixel(30, 230), colorDe(nave));
    }
}

TEST_F(Secuencia, DestructionDrawsOverTheLastFrame)
{
    naveX = 200;
    naveY = 150;
    printPanta();  // not recorded: the frame the animation starts from
    const Uint32 marca = rgb(77, 77, 77);
    ponPixel(screen, 5, 5, marca);

    grabadora::empezar(true);
    animarMuerte();
    EXPECT_EQ(registro(), muerte());
    EXPECT_EQ(grabadora::reloj(), 1000u + 4400u);

    for (int i = 0; i < 38; ++i) {
        SCOPED_TRACE(i);
        mostrar(llamada(1 + 2 * i));
        EXPECT_EQ(pixel(220, 160), colorDe(i % 2 == 0 ? hoja::rota0 : hoja::rota1));
        EXPECT_EQ(pixel(5, 5), marca) << "the background is not redrawn";
        EXPECT_EQ(leerTexto(50, 460, 6), "PUNTOS");
        // Each frame's key pixel shows the one drawn before it: the ship, then the other frame.
        EXPECT_EQ(pixel(203, 151), colorDe(i == 0 ? hoja::nave0 : hoja::rota1));
        EXPECT_EQ(pixel(204, 151), colorDe(hoja::rota0));
    }
}

TEST_F(Secuencia, EveryFireRequestAndEveryHitSounds)
{
    grabadora::empezar();
    for (int i = 0; i < 6; ++i)
        disparoGo();  // the sixth finds no free slot and sounds all the same
    enemigo[0] = Enemigo{40, 230, 5, 0, 1, 1, 16};
    enemigo[1] = Enemigo{30, 220, 5, 0, 1, 1, 16};
    colisionDis();
    EXPECT_EQ(registro(), Guion(6, "play adisparo") + Guion(2, "play acomer4"));
    EXPECT_EQ(Puntos, 2);
}

// ---- Waits outside play ----

// Outside play each look at the queue comes after a pause of its own, a key waiting or not, so
// the waits take at most ten keys a second; the title screen holds its last two lines apart.
struct CasoEspera {
    const char *nombre;
    void (*hacer)();
    Guion guion;
    friend std::ostream &operator<<(std::ostream &os, const CasoEspera &c) { return os << c.nombre; }
};

class Espera : public Secuencia, public ::testing::WithParamInterface<CasoEspera> {};

TEST_P(Espera, EveryLookAtTheKeysAndEveryTitleLineWaitsItsPause)
{
    font = TTF_OpenFont(ASSET_DIR "/letra.ttf", 20);
    ASSERT_NE(font, nullptr);
    std::fill(std::begin(puntosMax), std::end(puntosMax), 0);
    cola::vaciar();
    grabadora::empezar();
    GetParam().hacer();
    EXPECT_EQ(registro(), GetParam().guion);
    TTF_CloseFont(font);
    font = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Secuencias, Espera,
    ::testing::Values(
        CasoEspera{"an empty queue", [] { EXPECT_EQ(inkeyM(), 0); }, {"delay 100"}},
        CasoEspera{"a release waiting",
                   [] {
                       cola::soltar({SDLK_a});
                       EXPECT_EQ(inkeyM(), 'A');
                   },
                   {"delay 100"}},
        CasoEspera{"the name field's ten looks, then Return",
                   [] {
                       cola::rellenarPurga();
                       cola::soltar({SDLK_RETURN});
                       EXPECT_STREQ(inputc(260, 120), "");
                   },
                   Guion{"flip"} + Guion(cola::kPurgaCampo + 1, "delay 100")},
        CasoEspera{"the title screen", [] { puntuar(0); },
                   {"flip", "flip", "delay 1200", "flip", "delay 1800", "flip"}}),
    nombreDeCaso);

// ---- The world step's interludes ----

TEST_F(Secuencia, WaveClearedInTheSecondStepAfterTheLastHit)
{
    for (Enemigo &e : enemigo)
        e.estado = 0;
    enemigo[0] = Enemigo{590, 20, 6, 0, 1, 1, 16};
    disparo[0] = Disparo{590, 20, 1, 16};
    nivel = 2;

    grabadora::empezar();
    EXPECT_FALSE(pasoMundo());
    EXPECT_EQ(registro(), (Guion{"play acomer4", "flip"}));
    EXPECT_EQ(Puntos, 1);
    grabadora::empezar();
    EXPECT_FALSE(pasoMundo());
    EXPECT_EQ(registro(), (Guion{"flip"})) << "the last explosion frame still to draw";
    EXPECT_EQ(nivel, 2);

    const std::vector<Enemigo> nueva = oleada(42, 3);
    srand(42);
    grabadora::ponerReloj(20000);
    grabadora::empezar(true);
    EXPECT_FALSE(pasoMundo());
    EXPECT_EQ(registro(), (Guion{"play avolver", "delay 1500"} + cuenta() + Guion{"flip"}));
    EXPECT_EQ(nivel, 3);
    EXPECT_EQ(tiempoX, 20050u) << "the next step is due 50 ms after this one began";
    // The same step went on with the new wave: moved once, then drawn.
    esperaMovidaUnaVez(nueva);
    EXPECT_EQ(naveX, 10);
    EXPECT_EQ(naveY, 220);
    mostrar(llamada(2));
    EXPECT_EQ(pixel(600, 30), colorDe(hoja::enemigo1)) << "the countdown shows the new wave";
    mostrar(grabadora::llamadas().back());
    EXPECT_EQ(pixel(enemigo[0].x + 10, enemigo[0].y + 10), colorDe(hoja::enemigo1));
}

TEST_F(Secuencia, ShipHitWithLivesLeftStartsTheWaveOver)
{
    vidas = 2;
    Puntos = 4;
    enemigo[3] = Enemigo{30, 225, 5, 0, 1, 1, 16};  // on the ship at (10, 220)
    const std::vector<Enemigo> nueva = oleada(77, 0);
    srand(77);
    grabadora::empezar(true);
    EXPECT_FALSE(pasoMundo());
    EXPECT_EQ(registro(), (muerte() + Guion{"delay 300", "play avolver", "delay 1500"} +
                           cuenta() + Guion{"flip"}));
    EXPECT_EQ(vidas, 1);
    EXPECT_EQ(Puntos, 4);
    EXPECT_EQ(nivel, 0);
    esperaMovidaUnaVez(nueva);

    mostrar(llamada(1));
    EXPECT_EQ(pixel(20, 230), colorDe(hoja::rota0)) << "destroyed where it was hit";
    mostrar(llamada(muerte().size() + 3));
    EXPECT_EQ(pixel(40, 246), fondo()) << "the countdown shows the wave set up anew";
    EXPECT_EQ(pixel(600, 222), colorDe(hoja::enemigo1));
}

TEST_F(Secuencia, LastLifeLostEndsTheStep)
{
    vidas = 1;
    naveX = 100;
    naveY = 100;
    naveIX = 5;
    enemigo[0] = Enemigo{150, 100, 5, 0, 1, 1, 16};  // out of reach until the ship moves
    const std::vector<Enemigo> antes(enemigo, enemigo + kEnemigos);
    grabadora::empezar(true);
    EXPECT_TRUE(pasoMundo());
    EXPECT_EQ(registro(), (muerte() + Guion{"delay 300", "play aover", "delay 1500"}))
        << "neither the enemies' move nor a frame after the game-over sound";
    EXPECT_EQ(vidas, 0);
    EXPECT_EQ(naveX, 105);
    EXPECT_EQ(enemigo[0].estado, 9);
    for (int i = 0; i < kEnemigos; ++i)
        EXPECT_EQ(enemigo[i].x, antes[i].x) << i;
    mostrar(llamada(1));
    EXPECT_EQ(pixel(115, 110), colorDe(hoja::rota0));
}

}  // namespace
