// sesion.cpp -- the fuzzers' session: the headless game screen with the build's font, in a scratch folder, its pauses free
#include "sesion.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <unistd.h>

#include "SDL_ttf.h"
#include "lienzo.h"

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
    controladoresFicticios(1);
    if (!abrirSinVentana(SDL_INIT_VIDEO)) {
        fprintf(stderr, "SDL: %s\n", SDL_GetError());
        abort();
    }
    font = TTF_OpenFont(ASSET_DIR "/letra.ttf", kTamLetra);
    // The table's file is read and written in the working folder.
    if (font == nullptr || !crearCarpeta() || chdir(carpeta) != 0) {
        fprintf(stderr, "cannot set up the session: %s\n", SDL_GetError());
        abort();
    }
    atexit(borrarCarpeta);
}
