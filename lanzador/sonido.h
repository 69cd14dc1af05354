// sonido.h -- the way from SDL to the sound server, chosen before the game starts where the player chose none
#pragma once

#include <string>

#include "pila.h"

// What the choice rests on: the player's own settings, the stack, and the server.
struct HechosSonido {
    bool driverDelJugador;    // SDL_AUDIODRIVER is set
    bool latenciaDelJugador;  // PULSE_LATENCY_MSEC is set
    Pila pila;                // the SDL the game will load
    bool pipewire;            // PipeWire serves the sound: its socket answers, and the PulseAudio
                              // server is PipeWire's own
};

// What to set; null where nothing is.
struct CaminoSonido {
    const char *driver;    // SDL_AUDIODRIVER
    const char *latencia;  // PULSE_LATENCY_MSEC
};

CaminoSonido caminoSonido(const HechosSonido &hechos);
                                 // the choice; nothing where the player set either variable, nor
                                 // on a stack where no setting was measured to help
bool pipewireSirve(const char *runtime, const char *pipewireRuntime, const char *pipewireRemote,
                   const char *pulseServer);
                                 // whether PipeWire is the sound server for these variables (null:
                                 // unset); false on any doubt
HechosSonido leerHechosSonido(const Pila &pila);
                                 // the environment and the server, for this stack
CaminoSonido elegirSonido(const Pila &pila);
                                 // sets what caminoSonido chooses, and returns it
extern const char *const kDriverSonido;   // SDL_AUDIODRIVER, which elegirSonido may set
extern const char *const kLatenciaPulse;  // PULSE_LATENCY_MSEC, which elegirSonido may set
