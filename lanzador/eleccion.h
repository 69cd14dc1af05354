// eleccion.h -- what the launcher sets for the game where the player set nothing, and a start without it where the game could not start with it
#pragma once

#include "pila.h"
#include "sonido.h"

struct Salida;

// What the launcher set for this start of the game.
struct Eleccion {
    bool sinOpenGL;      // SDL_OPENGL_LIBRARY names a library that cannot be loaded
    CaminoSonido sonido;  // the sound's way, each null where nothing was set
};

Eleccion elegir(const Pila &pila);
                      // the presentation and the sound's way for this stack, set where the
                      // player set nothing
void elegirCacheCompose(int carpeta);
                      // points libX11's Compose cache at a folder of the player's in the
                      // player's folder CARPETA, the game's working folder, made 0700 if
                      // missing; nothing for root, where the player set XCOMPOSECACHE, or where
                      // something else has the folder's name
bool dejarEleccion(Eleccion &eleccion, Salida &salida);
                      // after the game's status 1: where what the launcher set may be why (its
                      // window did not open, or its mixer did not), takes that out of the
                      // environment and says so in one line after the game's output; true
                      // when it did, and the game is worth one start more
