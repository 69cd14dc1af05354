// grabadora.cpp -- fakes of SDL's delay, flip, tick count, video mode, full-screen toggle, event
// filter, cursor, caption, icon, key repeat and shut-down, of the mixer's open and play calls and
// of TrueType's text drawing that log the game's calls in order; defined in the test program,
// they take the place of the libraries'
#include "grabadora.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <utility>

#include "SDL_ttf.h"
#include "lienzo.h"
#include "main.h"

namespace {

std::atomic<bool> grabando{false};
std::atomic<pthread_t> hilo{};
bool conFotos = false;
Uint32 relojVirtual = 0;
std::vector<grabadora::Llamada> registro;
std::vector<std::string> textosDibujados;
std::function<void(Uint32)> trasPausa;
int modosFallidos = 0;
int audioFallido = 0;  // calls of Mix_OpenAudio left before the one that fails; 0 none
int enSdl = 0;  // depth of the calls into SDL's start, mode setting and shut-down under way

// Only the thread that started the recording is recorded; SDL's threads get the real thing, and
// so do the calls SDL makes to its own functions as it starts, sets a mode or shuts down (key
// repeat set off, by the classic library at start and by the one over SDL 2 at its end), which
// are not the game's.
bool esDeLaPrueba()
{
    return grabando.load() && enSdl == 0 && pthread_equal(hilo.load(), pthread_self());
}

struct DentroDeSdl {
    DentroDeSdl() { ++enSdl; }
    ~DentroDeSdl() { --enSdl; }
    DentroDeSdl(const DentroDeSdl &) = delete;
    DentroDeSdl &operator=(const DentroDeSdl &) = delete;
};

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
    textosDibujados.clear();
    conFotos = fotos;
    hilo.store(pthread_self());
    grabando.store(true);
}

void parar()
{
    grabando.store(false);
    modosFallidos = 0;
    audioFallido = 0;
    trasPausa = nullptr;
}

void fallarModos(int n)
{
    modosFallidos = n;
}

void fallarAudio(int n)
{
    audioFallido = n;
}

void alDormir(std::function<void(Uint32 ms)> despues)
{
    trasPausa = std::move(despues);
}

const std::vector<std::string> &textos()
{
    return textosDibujados;
}

const std::vector<Llamada> &llamadas()
{
    return registro;
}

static std::string nombreDe(const Mix_Chunk *c)
{
    const struct {
        const Mix_Chunk *chunk;
        const char *nombre;
    } conocidos[] = {{acomer4, "acomer4"}, {adisparo, "adisparo"}, {amuerte, "amuerte"},
                     {avolver, "avolver"}, {aover, "aover"},       {ainit, "ainit"},
                     {abeep, "abeep"}};
    for (const auto &k : conocidos)
        if (k.chunk == c)
            return k.nombre;
    return "?";
}

static std::string estadoDe(int estado)
{
    switch (estado) {
    case SDL_IGNORE:
        return "ignore";
    case SDL_ENABLE:
        return "enable";
    case SDL_QUERY:
        return "query";
    default:
        return std::to_string(estado);
    }
}

std::vector<std::string> guion()
{
    std::vector<std::string> g;
    for (const Llamada &l : registro) {
        switch (l.tipo) {
        case Tipo::Delay:
            g.push_back("delay " + std::to_string(l.ms));
            break;
        case Tipo::Flip:
            g.push_back("flip");
            break;
        case Tipo::Sonido: {
            std::string s = "play " + nombreDe(l.chunk);
            if (l.canal != -1 || l.vueltas != 0 || l.limite != -1)
                s += " (" + std::to_string(l.canal) + ", " + std::to_string(l.vueltas) + ", " +
                     std::to_string(l.limite) + ")";
            g.push_back(s);
            break;
        }
        case Tipo::Modo: {
            char flags[16];
            snprintf(flags, sizeof flags, "0x%X", l.flags);
            g.push_back("mode " + std::to_string(l.ancho) + "x" + std::to_string(l.alto) + "x" +
                        std::to_string(l.bits) + " " + flags + (l.superficie ? "" : " fails"));
            break;
        }
        case Tipo::Conmutar:
            g.push_back("toggle");
            break;
        case Tipo::Filtro:
            g.push_back("event " + std::to_string(l.evento) + " " + estadoDe(l.estado));
            break;
        case Tipo::Quit:
            g.push_back("quit");
            break;
        case Tipo::Cursor:
            g.push_back("cursor " + std::to_string(l.estado));
            break;
        case Tipo::Leyenda:
            g.push_back("caption " + l.leyenda);
            break;
        case Tipo::Icono:
            g.push_back("icon");
            break;
        case Tipo::Repeticion:
            g.push_back("repeat " + std::to_string(l.retardo) + " " + std::to_string(l.intervalo));
            break;
        }
    }
    return g;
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
    if (trasPausa)
        trasPausa(ms);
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

SDL_Surface *SDL_SetVideoMode(int ancho, int alto, int bits, Uint32 flags)
{
    static const auto modo = real<SDL_Surface *(*)(int, int, int, Uint32)>("SDL_SetVideoMode");
    if (!esDeLaPrueba())
        return modo(ancho, alto, bits, flags);
    grabadora::Llamada l(grabadora::Tipo::Modo);
    l.ancho = ancho;
    l.alto = alto;
    l.bits = bits;
    l.flags = flags;
    if (modosFallidos > 0) {
        --modosFallidos;
        SDL_SetError("%s", grabadora::kSinModo);
    } else {
        const DentroDeSdl dentro;
        l.superficie = modo(ancho, alto, bits, flags);
    }
    registro.push_back(l);
    return l.superficie;
}

int SDL_WM_ToggleFullScreen(SDL_Surface *s)
{
    static const auto conmutar = real<int (*)(SDL_Surface *)>("SDL_WM_ToggleFullScreen");
    if (esDeLaPrueba())
        registro.push_back(grabadora::Llamada(grabadora::Tipo::Conmutar));
    const DentroDeSdl dentro;
    return conmutar(s);
}

Uint8 SDL_EventState(Uint8 tipo, int estado)
{
    static const auto filtro = real<Uint8 (*)(Uint8, int)>("SDL_EventState");
    if (esDeLaPrueba()) {
        grabadora::Llamada l(grabadora::Tipo::Filtro);
        l.evento = tipo;
        l.estado = estado;
        registro.push_back(l);
    }
    return filtro(tipo, estado);
}

int SDL_ShowCursor(int toggle)
{
    static const auto cursor = real<int (*)(int)>("SDL_ShowCursor");
    if (esDeLaPrueba()) {
        grabadora::Llamada l(grabadora::Tipo::Cursor);
        l.estado = toggle;
        registro.push_back(l);
    }
    return cursor(toggle);
}

void SDL_WM_SetCaption(const char *title, const char *icon)
{
    static const auto leyenda = real<void (*)(const char *, const char *)>("SDL_WM_SetCaption");
    if (esDeLaPrueba()) {
        grabadora::Llamada l(grabadora::Tipo::Leyenda);
        l.leyenda = title ? title : "";
        registro.push_back(l);
    }
    leyenda(title, icon);
}

void SDL_WM_SetIcon(SDL_Surface *icon, Uint8 *mask)
{
    static const auto icono = real<void (*)(SDL_Surface *, Uint8 *)>("SDL_WM_SetIcon");
    if (esDeLaPrueba())
        registro.push_back(grabadora::Llamada(grabadora::Tipo::Icono));
    icono(icon, mask);
}

int SDL_EnableKeyRepeat(int delay, int interval)
{
    static const auto repetir = real<int (*)(int, int)>("SDL_EnableKeyRepeat");
    if (esDeLaPrueba()) {
        grabadora::Llamada l(grabadora::Tipo::Repeticion);
        l.retardo = delay;
        l.intervalo = interval;
        registro.push_back(l);
    }
    return repetir(delay, interval);
}

// Not logged: init and main open the mixer at every start, and the tests of what init calls
// read the log whole.
int Mix_OpenAudio(int frecuencia, Uint16 formato, int canales, int trozo)
{
    static const auto abrir = real<int (*)(int, Uint16, int, int)>("Mix_OpenAudio");
    if (esDeLaPrueba() && audioFallido > 0 && --audioFallido == 0) {
        SDL_SetError("%s", grabadora::kSinAudio);
        return -1;
    }
    return abrir(frecuencia, formato, canales, trozo);
}

SDL_Surface *TTF_RenderText_Solid(TTF_Font *letra, const char *texto, SDL_Color color)
{
    static const auto dibujar =
        real<SDL_Surface *(*)(TTF_Font *, const char *, SDL_Color)>("TTF_RenderText_Solid");
    if (esDeLaPrueba())
        textosDibujados.push_back(texto);
    return dibujar(letra, texto, color);
}

// A process that ends in the middle of a recording cannot hand its log back: its shut-down is
// told on standard error, after what standard output held so far.
void SDL_Quit(void)
{
    static const auto quit = real<void (*)(void)>("SDL_Quit");
    if (esDeLaPrueba()) {
        registro.push_back(grabadora::Llamada(grabadora::Tipo::Quit));
        fflush(stdout);
        fputs("SDL_Quit\n", stderr);
    }
    const DentroDeSdl dentro;
    quit();
}

int SDL_Init(Uint32 subsistemas)
{
    static const auto iniciar = real<int (*)(Uint32)>("SDL_Init");
    const DentroDeSdl dentro;
    return iniciar(subsistemas);
}

}  // extern "C"
