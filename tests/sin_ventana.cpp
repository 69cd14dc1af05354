// sin_ventana.cpp -- the game's screen on SDL's dummy drivers, and events queued as SDL sends them
#include "sin_ventana.h"

#include <cstdlib>
#include <cstring>

#include "SDL_ttf.h"
#include "lienzo.h"

// Call this before SDL_Init, which reads these variables as it picks its drivers. A nonzero
// argument replaces values that are already set.
void controladoresFicticios(int reemplazar)
{
    setenv("SDL_VIDEODRIVER", "dummy", reemplazar);
    setenv("SDL_AUDIODRIVER", "dummy", reemplazar);
}

bool abrirSinVentana(Uint32 subsistemas)
{
    // Video being up stands for all being up: a later call skips both inits, whatever subsystems
    // it asks for, and only sets the mode.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && (SDL_Init(subsistemas) != 0 || TTF_Init() != 0))
        return false;
    SCREEN_WIDTH = kVentanaAncho;
    SCREEN_HEIGHT = kVentanaAlto;
    screen = SDL_SetVideoMode(kVentanaAncho, kVentanaAlto, kVentanaBits, 0);
    return screen != nullptr;
}

namespace cola {

SDL_Event evento(Uint8 tipo, int sym)
{
    SDL_Event e;
    // Clears the whole union, so fields not set below, such as the key's modifiers, read as 0.
    std::memset(&e, 0, sizeof e);
    e.type = tipo;
    if (tipo == SDL_KEYDOWN || tipo == SDL_KEYUP) {
        e.key.state = tipo == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = static_cast<SDLKey>(sym);
    }
    return e;
}

SDL_Event suelta(int sym)
{
    return evento(SDL_KEYUP, sym);
}

SDL_Event pulsa(int sym)
{
    return evento(SDL_KEYDOWN, sym);
}

bool encolar(SDL_Event e)
{
    return SDL_PushEvent(&e) == 0;
}

void vaciar()
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
}

}  // namespace cola
