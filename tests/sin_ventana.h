// sin_ventana.h -- the game's screen on SDL's dummy drivers, and events queued as SDL sends them, for the tests, benchmarks and fuzzers
#pragma once

#include "SDL.h"

constexpr int kVentanaAncho = 640, kVentanaAlto = 480, kVentanaBits = 32;  // the game's window

void controladoresFicticios(int reemplazar);  // SDL's dummy video and audio drivers; with 0, only
                                              // where the environment names none
bool abrirSinVentana(Uint32 subsistemas);     // SDL with these subsystems and TrueType up, once a
                                              // process, and the game's screen set anew; false
                                              // with SDL's error

namespace cola {
SDL_Event evento(Uint8 tipo, int sym = 0);    // an event of this type; a key's carries its symbol
SDL_Event suelta(int sym);                    // the release of a key
SDL_Event pulsa(int sym);                     // the press of a key
bool encolar(SDL_Event e);                    // queues it; false when SDL's queue is full
void vaciar();                                // drops whatever is queued
}  // namespace cola
