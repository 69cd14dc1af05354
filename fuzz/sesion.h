// sesion.h -- the headless SDL session the fuzzers share: screen, font, a scratch folder, pushed keys
#pragma once

#include <cstddef>
#include <cstdint>

#include "SDL.h"

void abrirSesion();                  // dummy 640x480x32 screen, the font, a scratch working folder
bool pushEvento(const SDL_Event &e); // queues one event; false when SDL's queue is full
bool pushSoltar(int32_t sym);        // queues the release of a key
void vaciarEventos();                // drops whatever is still queued
