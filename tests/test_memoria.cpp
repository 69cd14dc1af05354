// test_memoria.cpp -- play allocates nothing: every heap request counted over 500 world steps
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "SDL.h"
#include "SDL_mixer.h"
#include "glifo.h"
#include "lienzo.h"
#include "main.h"

// glibc's allocator under the names it keeps beside the public ones; no header declares them.
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *block);
}

namespace {

// The count runs between armar() and desarmar(); requests from the game's thread (the test's,
// also inside SDL and the mixer when it calls them) are kept apart from SDL's own threads'.
std::atomic<bool> contando{false};
pthread_t hiloContado;  // set before SDL starts a thread of its own
std::atomic<long> delJuego{0};
std::atomic<long> deOtrosHilos{0};

void contar()
{
    if (!contando.load(std::memory_order_relaxed))
        return;
    if (pthread_equal(pthread_self(), hiloContado))
        delJuego.fetch_add(1, std::memory_order_relaxed);
    else
        deOtrosHilos.fetch_add(1, std::memory_order_relaxed);
}

void armar()
{
    delJuego = 0;
    deOtrosHilos = 0;
    contando = true;
}

void desarmar()
{
    contando = false;
}

}  // namespace

// Defined in the test program, these take the place of the C library's for the whole process,
// SDL and the mixer included; operator new reaches them through malloc.
extern "C" void *malloc(size_t size)
{
    contar();
    return __libc_malloc(size);
}

extern "C" void *calloc(size_t count, size_t size)
{
    contar();
    return __libc_calloc(count, size);
}

extern "C" void *realloc(void *block, size_t size)
{
    contar();
    return __libc_realloc(block, size);
}

extern "C" void *memalign(size_t alignment, size_t size)
{
    contar();
    return __libc_memalign(alignment, size);
}

extern "C" void *aligned_alloc(size_t alignment, size_t size)
{
    contar();
    return __libc_memalign(alignment, size);
}

extern "C" int posix_memalign(void **block, size_t alignment, size_t size)
{
    contar();
    *block = __libc_memalign(alignment, size);
    return *block != nullptr ? 0 : ENOMEM;
}

extern "C" void free(void *block)
{
    __libc_free(block);
}

namespace {

using Delay = void (*)(Uint32);
Delay delayReal;

}  // namespace

// The pauses of a world step (countdown, destruction, the waits around them) are skipped on the
// game's thread, so 500 steps take no time; SDL's own threads keep their real sleep.
extern "C" void SDL_Delay(Uint32 ms)
{
    if (!pthread_equal(pthread_self(), hiloContado))
        delayReal(ms);
}

namespace {

const std::string kDir = ASSET_DIR;
constexpr int kAncho = 640, kAlto = 480;
constexpr int kGlifo = 16;          // the glyph grid's cells, as the game sets them
constexpr int kPasosContados = 500;
constexpr int kVidas = 1000;        // no step may end the game: the title screen is not play
constexpr int kCadaDisparo = 2;     // a D press every other step
constexpr int kCadaGiro = 20;       // the arrows change every second of play
constexpr int kPasoChoque = 150;    // an enemy put on the ship: destruction and countdown
constexpr int kPasoOlaVacia = 300;  // every enemy gone: a new wave and its countdown
constexpr int32_t kVelNave = 5;

class Memoria : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The game's init opens the mixer, which only SDL's dummy audio driver offers here.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        hiloContado = pthread_self();
        delayReal = reinterpret_cast<Delay>(dlsym(RTLD_NEXT, "SDL_Delay"));
    }
};

// Without this the zero below would prove nothing.
TEST_F(Memoria, TheCounterSeesRequestsFromUsAndFromSdl)
{
    static void *volatile sumidero;
    armar();
    sumidero = ::operator new(64);
    ::operator delete(sumidero);
    const long porNew = delJuego.load();
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 32, 0, 0, 0, 0);
    desarmar();
    SDL_FreeSurface(s);
    EXPECT_GE(porNew, 1);
    EXPECT_GT(delJuego.load(), porNew);
}

// One pass of the play loop as the player drives it: the event drain, the keys' effects, and
// the world step with its drawing and flip. Nothing of the test framework runs in between, as
// it allocates; the first step that ended the game is kept for after the count.
int pasoFinal = 0;

void pasada(int n)
{
    while (SDL_PollEvent(&event)) {
    }
    if (n % kCadaDisparo == 0)
        disparoGo();
    if (n % kCadaGiro == 0) {
        naveIY = (n / kCadaGiro) % 2 == 0 ? -kVelNave : kVelNave;
        naveIX = (n / kCadaGiro) % 4 < 2 ? kVelNave : -kVelNave;
    }
    if (n == kPasoChoque) {
        enemigo[0].estado = 1;
        enemigo[0].x = naveX;
        enemigo[0].y = naveY;
    }
    if (n == kPasoOlaVacia)
        for (Enemigo &e : enemigo)
            e.estado = 0;
    if (pasoMundo() && pasoFinal == 0)
        pasoFinal = n;
}

TEST_F(Memoria, PlayAllocatesNothing)
{
    ASSERT_EQ(init(kAncho, kAlto), 1) << SDL_GetError();
    ASSERT_EQ(load_files((kDir + "/nave0.jpg").c_str(), (kDir + "/nave.png").c_str(),
                         (kDir + "/letra.ttf").c_str()),
              1);
    const std::pair<const char *, Mix_Chunk **> sonidos[] = {
        {"acomer4.wav", &acomer4}, {"adisparo.wav", &adisparo}, {"amuerte.wav", &amuerte},
        {"avolver.wav", &avolver}, {"aover.wav", &aover},       {"ainit.wav", &ainit},
        {"abeep.wav", &abeep}};
    for (const auto &s : sonidos) {
        *s.second = Mix_LoadWAV_RW(SDL_RWFromFile((kDir + "/" + s.first).c_str(), "rb"), 1);
        ASSERT_NE(*s.second, nullptr) << s.first;
    }
    indexG(0, 0, kGlifo, kGlifo);
    vidas = kVidas;
    Puntos = 0;
    nivel = 0;
    Inicializar();

    // The first step makes what SDL keeps for later: the blit maps between the surfaces.
    pasada(0);
    armar();
    for (int n = 1; n <= kPasosContados; ++n)
        pasada(n);
    desarmar();

    ASSERT_EQ(pasoFinal, 0) << "the game ended";
    EXPECT_EQ(delJuego.load(), 0) << "heap requests on the game's thread in " << kPasosContados
                                  << " world steps";
    EXPECT_EQ(deOtrosHilos.load(), 0) << "heap requests on SDL's threads meanwhile";
    // What the steps went through: hits with their sound, a destruction, a cleared wave.
    EXPECT_GT(Puntos, 0);
    EXPECT_LT(vidas, kVidas);
    EXPECT_GE(nivel, 1);
}

}  // namespace
