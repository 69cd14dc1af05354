// grabadora.h -- the log of the game's delays, flips and sounds kept by the fakes of grabadora.cpp
#pragma once

#include <memory>
#include <vector>

#include "SDL.h"
#include "SDL_mixer.h"

namespace grabadora {

enum class Tipo { Delay, Flip, Sonido };

struct Llamada {
    explicit Llamada(Tipo t) : tipo(t) {}
    Tipo tipo;
    Uint32 ms = 0;              // Delay: the pause asked for
    Mix_Chunk *chunk = nullptr; // Sonido: the chunk and the other three arguments
    int canal = 0, vueltas = 0, limite = 0;
    // Flip: the screen as it was shown, when pictures are being taken.
    std::shared_ptr<const std::vector<Uint32>> foto;
};

// Clears the log and from now on records the calls this thread makes; the fakes forward calls
// from every other thread (SDL's own) and, before this, from every thread, to SDL.
void empezar(bool fotos = false);
void parar();  // everything goes to SDL again

const std::vector<Llamada> &llamadas();

// The virtual tick count of the recording thread: SDL_GetTicks reads it, SDL_Delay advances it.
Uint32 reloj();
void ponerReloj(Uint32 ms);

// Pixel (x, y) of the screen as a flip showed it.
Uint32 pixelFoto(const Llamada &flip, int x, int y);

}  // namespace grabadora
