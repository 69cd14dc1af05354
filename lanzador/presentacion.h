// presentacion.h -- how SDL 1.2 on SDL 2 or 3 shows the game's frames, chosen before the game starts
#pragma once

#include "pantalla.h"

// What the choice rests on: the player's own settings, and what the display server offers.
struct Hechos {
    bool renderDelJugador;       // SDL_RENDER_DRIVER is set
    bool aceleracionDelJugador;  // SDL_FRAMEBUFFER_ACCELERATION is set
    Destino destino;             // where the window goes
    bool servidorLeido;          // the X server answered every question asked of it
    bool dri3, dri2, nvGlx;      // its extensions through which OpenGL reaches a graphics driver
};

bool presentarSinOpenGL(const Hechos &hechos);
                                 // true only where the player chose nothing and OpenGL could only
                                 // be Mesa's software drawing
Hechos leerHechos();             // the environment, and the X server's extensions when it
                                 // matters, asked within 2 s; any failure leaves servidorLeido
                                 // false, and an end signal meanwhile ends the launcher by it
void elegirPresentacion();       // sets SDL_RENDER_DRIVER=software and SDL_FRAMEBUFFER_ACCELERATION=0
                                 // where presentarSinOpenGL says so, which leaves the
                                 // player's values as they are
