// relojflip.cpp -- preloaded into kiro by play.sh and pantalla.sh: logs when its main thread flips, sleeps and sets a mode
// One line per call, times in microseconds of CLOCK_REALTIME (the clock of bash's EPOCHREALTIME):
//   F <time> <e>    SDL_Flip; e is 1 when it came while an event was being handled (F1, F4)
//   D <time> <ms>   SDL_Delay and the milliseconds asked for
//   M <time> <us>   SDL_SetVideoMode or SDL_WM_ToggleFullScreen, and the microseconds it took
// The file is named by KIRO_RELOJ; without it the calls only pass through.
// KIRO_RELOJ_CUADRO names a BMP that then covers the screen before each flip, so every frame
// shown is that picture, the same on every run (pixeles.sh compares how SDL presents it).
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "SDL.h"

namespace {

using Flip = int (*)(SDL_Surface *);
using Delay = void (*)(Uint32);
using Poll = int (*)(SDL_Event *);
using SetMode = SDL_Surface *(*)(int, int, int, Uint32);
using Toggle = int (*)(SDL_Surface *);
Flip flipReal;
Delay delayReal;
Poll pollReal;
SetMode setModeReal;
Toggle toggleReal;

int registro = -1;
pthread_t hiloJuego;  // the thread that loaded the program, which runs the whole game
// The last poll of the main thread handed over an event and no sleep has come since: the play
// loop is draining its queue, so a flip now is a redraw asked for by a key, not a world step.
bool enEvento = false;
SDL_Surface *cuadro = nullptr;  // the picture of KIRO_RELOJ_CUADRO, loaded at the first flip

constexpr long long kMicrosPorSegundo = 1000000, kNanosPorMicro = 1000;

// SDL's own threads (timer, audio) sleep too, the timer's a thousand times a second, so the
// test is one that costs no system call.
bool hiloDelJuego()
{
    return pthread_equal(pthread_self(), hiloJuego);
}

long long ahora()
{
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * kMicrosPorSegundo + t.tv_nsec / kNanosPorMicro;
}

void anotarEn(char tipo, long long cuando, long long valor)
{
    if (registro < 0)
        return;
    char linea[64];
    const int n = snprintf(linea, sizeof linea, "%c %lld %lld\n", tipo, cuando, valor);
    // Unbuffered, so play.sh can follow the game while it runs; a failed write ends the log.
    if (write(registro, linea, n) != n) {
        close(registro);
        registro = -1;
    }
}

void anotar(char tipo, long long valor)
{
    anotarEn(tipo, ahora(), valor);
}

__attribute__((constructor)) void abrir()
{
    hiloJuego = pthread_self();
    flipReal = reinterpret_cast<Flip>(dlsym(RTLD_NEXT, "SDL_Flip"));
    delayReal = reinterpret_cast<Delay>(dlsym(RTLD_NEXT, "SDL_Delay"));
    pollReal = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    setModeReal = reinterpret_cast<SetMode>(dlsym(RTLD_NEXT, "SDL_SetVideoMode"));
    toggleReal = reinterpret_cast<Toggle>(dlsym(RTLD_NEXT, "SDL_WM_ToggleFullScreen"));
    if (const char *ruta = getenv("KIRO_RELOJ"))
        registro = open(ruta, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
}

// The picture is loaded once the game has started SDL, and drawn only on the game's thread.
void cubrir(SDL_Surface *s)
{
    static const char *const ruta = getenv("KIRO_RELOJ_CUADRO");
    if (ruta == nullptr)
        return;
    if (cuadro == nullptr && (cuadro = SDL_LoadBMP(ruta)) == nullptr) {
        fprintf(stderr, "relojflip: %s: %s\n", ruta, SDL_GetError());
        exit(1);
    }
    SDL_BlitSurface(cuadro, nullptr, s, nullptr);
}

}  // namespace

extern "C" int SDL_Flip(SDL_Surface *s)
{
    if (hiloDelJuego()) {
        anotar('F', enEvento ? 1 : 0);
        cubrir(s);
    }
    return flipReal(s);
}

extern "C" void SDL_Delay(Uint32 ms)
{
    if (hiloDelJuego()) {
        enEvento = false;
        anotar('D', ms);
    }
    delayReal(ms);
}

extern "C" int SDL_PollEvent(SDL_Event *e)
{
    const int hay = pollReal(e);
    if (hiloDelJuego())
        enEvento = hay != 0;
    return hay;
}

// Only the game's thread sets modes, so these log every call.
extern "C" SDL_Surface *SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags)
{
    const long long desde = ahora();
    SDL_Surface *modo = setModeReal(width, height, bpp, flags);
    anotarEn('M', desde, ahora() - desde);
    return modo;
}

extern "C" int SDL_WM_ToggleFullScreen(SDL_Surface *s)
{
    const long long desde = ahora();
    const int hecho = toggleReal(s);
    anotarEn('M', desde, ahora() - desde);
    return hecho;
}
