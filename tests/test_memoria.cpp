// test_memoria.cpp -- play allocates nothing: every heap request over 500 world steps counted and put down to the code that made it
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Who asked, told by where the call came from: this program, where the game units are linked
// statically, is ours; every layer of SDL (SDL 1.2, classic or over SDL 2, SDL 2 itself or over
// SDL 3, SDL 3) and whatever it loads once running (its video and audio drivers' libraries:
// X11, Wayland, Mesa, ALSA, PipeWire) are SDL's; any other library (the C and C++ runtimes, the
// mixer, the image and font libraries) is neither, and is held to zero like us, since play
// reaches it only through us or through SDL's audio callback.
enum Origen { kNuestro, kDeSdl, kOtro, kOrigenes };
enum Hilo { kDelJuego, kDeOtroHilo, kHilos };
const char *const kBibliotecasSdl[] = {"libSDL-1.2.so", "libSDL2-2.0.so", "libSDL3.so"};

// The objects loaded when the tests start, told by their load address; SDL's drivers are
// loaded after it, and nothing else here loads a library.
constexpr int kMaxObjetos = 512;
uintptr_t alEmpezar[kMaxObjetos];
int nAlEmpezar = 0;
bool inicialCompleto = false;

int anotarInicial(dl_phdr_info *info, size_t, void *)
{
    if (nAlEmpezar == kMaxObjetos)
        return 1;
    alEmpezar[nAlEmpezar++] = info->dlpi_addr;
    return 0;
}

bool cargadoDespues(uintptr_t base)
{
    for (int i = 0; i < nAlEmpezar; ++i)
        if (alEmpezar[i] == base)
            return false;
    return true;
}

// The code of the program and of the libraries, noted just before the count; nothing is
// loaded during play, so the table holds for the whole count.
struct Tramo {
    uintptr_t desde, hasta;
    Origen origen;
};
constexpr int kMaxTramos = 256;
Tramo tramos[kMaxTramos];
int nTramos = 0;

bool esDeSdl(const char *ruta)
{
    const char *slash = strrchr(ruta, '/');
    const char *nombre = slash != nullptr ? slash + 1 : ruta;
    for (const char *prefijo : kBibliotecasSdl)
        if (strncmp(nombre, prefijo, strlen(prefijo)) == 0)
            return true;
    return false;
}

Origen origenDe(const void *llamada);

// The program is the object whose code holds this very function.
int anotarObjeto(dl_phdr_info *info, size_t, void *)
{
    const auto propia = reinterpret_cast<uintptr_t>(&origenDe);
    const int primero = nTramos;
    bool esPrograma = false;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &h = info->dlpi_phdr[i];
        if (h.p_type != PT_LOAD || (h.p_flags & PF_X) == 0)
            continue;
        if (nTramos == kMaxTramos)
            return 1;
        const uintptr_t desde = info->dlpi_addr + h.p_vaddr;
        tramos[nTramos++] = {desde, desde + h.p_memsz, kOtro};
        esPrograma = esPrograma || (propia >= desde && propia < desde + h.p_memsz);
    }
    const Origen origen = esPrograma                                                    ? kNuestro
                          : esDeSdl(info->dlpi_name) || cargadoDespues(info->dlpi_addr) ? kDeSdl
                                                                                        : kOtro;
    for (int i = primero; i < nTramos; ++i)
        tramos[i].origen = origen;
    return 0;
}

// False when a table is too small to tell every caller apart.
bool anotarTramos()
{
    nTramos = 0;
    return inicialCompleto && dl_iterate_phdr(anotarObjeto, nullptr) == 0;
}

Origen origenDe(const void *llamada)
{
    const auto a = reinterpret_cast<uintptr_t>(llamada);
    for (int i = 0; i < nTramos; ++i)
        if (a >= tramos[i].desde && a < tramos[i].hasta)
            return tramos[i].origen;
    return kOtro;
}

// The count runs between armar() and desarmar(); requests from the game's thread (the test's,
// also inside SDL and the mixer when it calls them) are kept apart from SDL's own threads'.
std::atomic<bool> contando{false};
pthread_t hiloContado;  // set before SDL starts a thread of its own
std::atomic<long> cuenta[kOrigenes][kHilos];

long total(Origen origen)
{
    return cuenta[origen][kDelJuego].load() + cuenta[origen][kDeOtroHilo].load();
}

void contar(const void *llamada)
{
    if (!contando.load(std::memory_order_relaxed))
        return;
    const Hilo hilo = pthread_equal(pthread_self(), hiloContado) ? kDelJuego : kDeOtroHilo;
    cuenta[origenDe(llamada)][hilo].fetch_add(1, std::memory_order_relaxed);
}

void armar()
{
    for (auto &porOrigen : cuenta)
        for (auto &n : porOrigen)
            n = 0;
    contando = true;
}

void desarmar()
{
    contando = false;
}

}  // namespace

// Defined in the test program, these take the place of the C library's for the whole process,
// SDL and the mixer included; each counts the place its own return address lies in.
extern "C" void *malloc(size_t size)
{
    contar(__builtin_return_address(0));
    return __libc_malloc(size);
}

extern "C" void *calloc(size_t count, size_t size)
{
    contar(__builtin_return_address(0));
    return __libc_calloc(count, size);
}

extern "C" void *realloc(void *block, size_t size)
{
    contar(__builtin_return_address(0));
    return __libc_realloc(block, size);
}

extern "C" void *memalign(size_t alignment, size_t size)
{
    contar(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

extern "C" void *aligned_alloc(size_t alignment, size_t size)
{
    contar(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

extern "C" int posix_memalign(void **block, size_t alignment, size_t size)
{
    contar(__builtin_return_address(0));
    *block = __libc_memalign(alignment, size);
    return *block != nullptr ? 0 : ENOMEM;
}

extern "C" void free(void *block)
{
    __libc_free(block);
}

// The C++ runtime's operator new would call malloc from inside itself; these count the new
// expression's own place, so a `new` in the game's code is put down to the game. The runtime's
// operator delete frees them with free().
void *operator new(size_t size)
{
    contar(__builtin_return_address(0));
    if (void *block = __libc_malloc(size))
        return block;
    throw std::bad_alloc();
}

void *operator new[](size_t size)
{
    contar(__builtin_return_address(0));
    if (void *block = __libc_malloc(size))
        return block;
    throw std::bad_alloc();
}

void *operator new(size_t size, const std::nothrow_t &) noexcept
{
    contar(__builtin_return_address(0));
    return __libc_malloc(size);
}

void *operator new[](size_t size, const std::nothrow_t &) noexcept
{
    contar(__builtin_return_address(0));
    return __libc_malloc(size);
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
        inicialCompleto = dl_iterate_phdr(anotarInicial, nullptr) == 0;
    }

    // SDL's threads end before the program does: at exit SDL 1.2 over SDL 2 unloads SDL 2, and
    // its audio thread, if still running there, dies of SIGSEGV after the test has passed.
    void TearDown() override
    {
        Mix_CloseAudio();
        SDL_Quit();
    }
};

// Without this the zeros below would prove nothing: each kind of caller is seen and told apart.
TEST_F(Memoria, TheCounterTellsOurRequestsFromSdlsAndOtherLibraries)
{
    static void *volatile sumidero;
    static const char *volatile texto = "kiro";
    ASSERT_TRUE(anotarTramos());
    armar();
    sumidero = ::operator new(64);
    ::operator delete(sumidero);
    sumidero = malloc(64);
    free(sumidero);
    const long nuestras = total(kNuestro);
    const long otrasAntes = total(kOtro);
    sumidero = strdup(texto);  // the C library's malloc call, made on our behalf
    free(sumidero);
    const long otras = total(kOtro) - otrasAntes;
    const long sdlAntes = total(kDeSdl);
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 32, 0, 0, 0, 0);
    const long deSdl = total(kDeSdl) - sdlAntes;
    desarmar();
    SDL_FreeSurface(s);
    EXPECT_EQ(nuestras, 2);
    EXPECT_GE(otras, 1);
    EXPECT_GE(deSdl, 1);
    EXPECT_EQ(total(kNuestro), nuestras) << "SDL's or the C library's requests put down to us";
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
    ASSERT_TRUE(anotarTramos());
    armar();
    for (int n = 1; n <= kPasosContados; ++n)
        pasada(n);
    desarmar();

    ASSERT_EQ(pasoFinal, 0) << "the game ended";
    // Ours are held to zero on every implementation of SDL 1.2; what SDL itself asks for is its
    // own business (the classic library asks for nothing, the layers over SDL 2 and SDL 3 do),
    // so it is reported, not judged.
    EXPECT_EQ(cuenta[kNuestro][kDelJuego].load(), 0)
        << "heap requests from the game's code in " << kPasosContados << " world steps";
    EXPECT_EQ(cuenta[kOtro][kDelJuego].load(), 0)
        << "heap requests from libraries other than SDL on the game's thread";
    EXPECT_EQ(cuenta[kNuestro][kDeOtroHilo].load(), 0)
        << "heap requests from the game's code on SDL's threads";
    EXPECT_EQ(cuenta[kOtro][kDeOtroHilo].load(), 0)
        << "heap requests from libraries other than SDL on SDL's threads";
    const long sdlJuego = cuenta[kDeSdl][kDelJuego].load();
    const long sdlHilos = cuenta[kDeSdl][kDeOtroHilo].load();
    RecordProperty("sdl_requests_game_thread", std::to_string(sdlJuego));
    RecordProperty("sdl_requests_sdl_threads", std::to_string(sdlHilos));
    const SDL_version *sdl = SDL_Linked_Version();
    printf("heap requests in %d world steps from SDL %d.%d.%d: %ld on the game's thread, %ld on "
           "its own threads\n",
           kPasosContados, sdl->major, sdl->minor, sdl->patch, sdlJuego, sdlHilos);
    // What the steps went through: hits with their sound, a destruction, a cleared wave.
    EXPECT_GT(Puntos, 0);
    EXPECT_LT(vidas, kVidas);
    EXPECT_GE(nivel, 1);
}

}  // namespace
