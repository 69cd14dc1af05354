// grabadora.h -- the log of the game's delays, flips, sounds, video modes, event filters, window settings and texts kept by the fakes of grabadora.cpp
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SDL.h"
#include "SDL_mixer.h"

namespace grabadora {

enum class Tipo { Delay, Flip, Sonido, Modo, Conmutar, Filtro, Quit, Cursor, Leyenda, Icono, Repeticion };

struct Llamada {
    explicit Llamada(Tipo t) : tipo(t) {}
    Tipo tipo;
    Uint32 ms = 0;              // Delay: the pause asked for
    Mix_Chunk *chunk = nullptr; // Sonido: the chunk and the other three arguments
    int canal = 0, vueltas = 0, limite = 0;
    int ancho = 0, alto = 0, bits = 0;  // Modo: the mode asked for, its flags and the answer
    Uint32 flags = 0;
    SDL_Surface *superficie = nullptr;
    Uint8 evento = 0;                   // Filtro: SDL_EventState's event type and state
    int estado = 0;                     // and Cursor: SDL_ShowCursor's toggle
    int retardo = 0, intervalo = 0;     // Repeticion: SDL_EnableKeyRepeat's two arguments
    std::string leyenda;                // Leyenda: the window's caption
    // Flip: the screen as it was shown, when pictures are being taken.
    std::shared_ptr<const std::vector<Uint32>> foto;
};

// Clears the log and from now on records the calls this thread makes; the fakes forward calls
// from every other thread (SDL's own) and, before this, from every thread, to SDL.
void empezar(bool fotos = false);
void parar();  // everything goes to SDL again

const std::vector<Llamada> &llamadas();

// The log as text: "delay 1000", "flip", "play abeep" (the arguments only when they are not the
// game's fire-and-forget -1, 0, -1), "mode 640x480x32 0x80000000" (with " fails" when it did),
// "toggle", "event 4 ignore", "quit", "cursor 0", "caption TEXT", "icon", "repeat 500 30".
std::vector<std::string> guion();

// The texts handed to TrueType to draw since empezar, in order; kept apart from the log, which
// reads as what was shown.
const std::vector<std::string> &textos();

// From now on `despues` runs after every recorded pause, told its length; parar drops it.
void alDormir(std::function<void(Uint32 ms)> despues);

// The next n video modes the recording thread asks for fail, with this text as SDL's error.
constexpr const char *kSinModo = "no video mode for the test";
void fallarModos(int n);

// The n-th next call of Mix_OpenAudio on the recording thread fails (1 the next), with this text
// as SDL's error; the other calls open the mixer as before.
constexpr const char *kSinAudio = "no sound for the test";
void fallarAudio(int n);

// The virtual tick count of the recording thread: SDL_GetTicks reads it, SDL_Delay advances it.
Uint32 reloj();
void ponerReloj(Uint32 ms);

// Pixel (x, y) of the screen as a flip showed it.
Uint32 pixelFoto(const Llamada &flip, int x, int y);

}  // namespace grabadora
