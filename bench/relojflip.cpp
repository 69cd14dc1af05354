// relojflip.cpp -- preloaded into kiro by play.sh: logs when its main thread flips and sleeps
// One line per call, times in microseconds of CLOCK_REALTIME (the clock of bash's EPOCHREALTIME):
//   F <time> <e>    SDL_Flip; e is 1 when it came while an event was being handled (F1, F4)
//   D <time> <ms>   SDL_Delay and the milliseconds asked for
// The file is named by KIRO_RELOJ; without it the calls only pass through.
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
Flip flipReal;
Delay delayReal;
Poll pollReal;

int registro = -1;
pthread_t hiloJuego;  // the thread that loaded the program, which runs the whole game
// The last poll of the main thread handed over an event and no sleep has come since: the play
// loop is draining its queue, so a flip now is a redraw asked for by a key, not a world step.
bool enEvento = false;

constexpr long long kMicrosPorSegundo = 1000000, kNanosPorMicro = 1000;

// SDL's own threads (timer, audio) sleep too, the timer's a thousand times a second, so the
// test is one that costs no system call.
bool hiloDelJuego()
{
    return pthread_equal(pthread_self(), hiloJuego);
}

void anotar(char tipo, long long valor)
{
    if (registro < 0)
        return;
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    char linea[64];
    const int n = snprintf(linea, sizeof linea, "%c %lld %lld\n", tipo,
                           t.tv_sec * kMicrosPorSegundo + t.tv_nsec / kNanosPorMicro, valor);
    // Unbuffered, so play.sh can follow the game while it runs; a failed write ends the log.
    if (write(registro, linea, n) != n) {
        close(registro);
        registro = -1;
    }
}

__attribute__((constructor)) void abrir()
{
    hiloJuego = pthread_self();
    flipReal = reinterpret_cast<Flip>(dlsym(RTLD_NEXT, "SDL_Flip"));
    delayReal = reinterpret_cast<Delay>(dlsym(RTLD_NEXT, "SDL_Delay"));
    pollReal = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    if (const char *ruta = getenv("KIRO_RELOJ"))
        registro = open(ruta, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
}

}  // namespace

extern "C" int SDL_Flip(SDL_Surface *s)
{
    if (hiloDelJuego())
        anotar('F', enEvento ? 1 : 0);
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
