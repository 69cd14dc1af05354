// sesion.cpp -- the headless SDL session the fuzzers share: screen, font, a scratch folder, pushed keys
#include "sesion.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <unistd.h>

#include "SDL_ttf.h"
#include "lienzo.h"

static constexpr int kAncho = 640, kAlto = 480, kBits = 32;
static constexpr int kTamLetra = 20;
static char carpeta[64];

// What the game may leave in the scratch folder goes with it when the fuzzer ends: its new
// tables are renamed to maxi.pun or removed.
static void borrarCarpeta()
{
    unlink("maxi.pun");
    rmdir(carpeta);
}

// The title screen's pauses and the keyboard's polling pause cost nothing here: this definition
// takes the place of SDL's for the game's code, so that one input is a few milliseconds.
extern "C" void SDL_Delay(Uint32) {}

// Every input writes and renames files: in memory where the system has room for them.
static bool crearCarpeta()
{
    for (const char *base : {"/dev/shm", "/tmp"}) {
        snprintf(carpeta, sizeof carpeta, "%s/kiro-fuzz-XXXXXX", base);
        if (mkdtemp(carpeta) != nullptr)
            return true;
    }
    return false;
}

void abrirSesion()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) == -1 || TTF_Init() == -1) {
        fprintf(stderr, "SDL: %s\n", SDL_GetError());
        abort();
    }
    SCREEN_WIDTH = kAncho;
    SCREEN_HEIGHT = kAlto;
    screen = SDL_SetVideoMode(kAncho, kAlto, kBits, 0);
    font = TTF_OpenFont(ASSET_DIR "/letra.ttf", kTamLetra);
    // The table's file is read and written in the working folder.
    if (screen == nullptr || font == nullptr || !crearCarpeta() || chdir(carpeta) != 0) {
        fprintf(stderr, "cannot set up the session: %s\n", SDL_GetError());
        abort();
    }
    atexit(borrarCarpeta);
}

bool pushEvento(const SDL_Event &e)
{
    SDL_Event copia = e;
    return SDL_PushEvent(&copia) == 0;
}

bool pushSoltar(int32_t sym)
{
    SDL_Event e = {};
    e.type = SDL_KEYUP;
    e.key.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    return pushEvento(e);
}

void vaciarEventos()
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
}
