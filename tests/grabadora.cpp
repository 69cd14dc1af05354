// grabadora.cpp -- fakes of SDL's delay, flip and tick count and of the mixer's play call that log
// the game's calls in order; defined in the test program, they take the place of the libraries'
#include "grabadora.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstring>

#include "lienzo.h"

namespace {

std::atomic<bool> grabando{false};
std::atomic<pthread_t> hilo{};
bool conFotos = false;
Uint32 relojVirtual = 0;
std::vector<grabadora::Llamada> registro;

// Only the thread that started the recording is recorded; SDL's threads get the real thing.
bool esDeLaPrueba()
{
    return grabando.load() && pthread_equal(hilo.load(), pthread_self());
}

template <class F>
F real(const char *nombre)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nombre));
}

}  // namespace

namespace grabadora {

void empezar(bool fotos)
{
    registro.clear();
    conFotos = fotos;
    hilo.store(pthread_self());
    grabando.store(true);
}

void parar()
{
    grabando.store(false);
}

const std::vector<Llamada> &llamadas()
{
    return registro;
}

Uint32 reloj()
{
    return relojVirtual;
}

void ponerReloj(Uint32 ms)
{
    relojVirtual = ms;
}

Uint32 pixelFoto(const Llamada &flip, int x, int y)
{
    return (*flip.foto)[static_cast<size_t>(y) * screen->w + x];
}

}  // namespace grabadora

extern "C" {

void SDL_Delay(Uint32 ms)
{
    if (!esDeLaPrueba()) {
        static const auto delay = real<void (*)(Uint32)>("SDL_Delay");
        delay(ms);
        return;
    }
    relojVirtual += ms;
    grabadora::Llamada l(grabadora::Tipo::Delay);
    l.ms = ms;
    registro.push_back(l);
}

Uint32 SDL_GetTicks(void)
{
    if (!esDeLaPrueba()) {
        static const auto ticks = real<Uint32 (*)(void)>("SDL_GetTicks");
        return ticks();
    }
    return relojVirtual;
}

int SDL_Flip(SDL_Surface *s)
{
    if (!esDeLaPrueba()) {
        static const auto flip = real<int (*)(SDL_Surface *)>("SDL_Flip");
        return flip(s);
    }
    grabadora::Llamada l(grabadora::Tipo::Flip);
    if (conFotos) {
        auto foto = std::make_shared<std::vector<Uint32>>(static_cast<size_t>(s->w) * s->h);
        for (int y = 0; y < s->h; ++y)
            memcpy(foto->data() + static_cast<size_t>(y) * s->w,
                   static_cast<const Uint8 *>(s->pixels) + y * s->pitch, s->w * sizeof(Uint32));
        l.foto = foto;
    }
    registro.push_back(l);
    return 0;
}

// The recorded chunks are never played, so the tests may hand in any distinct pointers.
int Mix_PlayChannelTimed(int canal, Mix_Chunk *chunk, int vueltas, int limite)
{
    if (!esDeLaPrueba()) {
        static const auto play = real<int (*)(int, Mix_Chunk *, int, int)>("Mix_PlayChannelTimed");
        return play(canal, chunk, vueltas, limite);
    }
    grabadora::Llamada l(grabadora::Tipo::Sonido);
    l.chunk = chunk;
    l.canal = canal;
    l.vueltas = vueltas;
    l.limite = limite;
    registro.push_back(l);
    return 0;
}

}  // extern "C"
