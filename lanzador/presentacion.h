// presentacion.h -- how SDL 1.2 on SDL 2 or 3 shows the game's frames, chosen before the game starts
#pragma once

#include "pantalla.h"
#include "pila.h"

// What the choice rests on: the player's own settings, and what the display server offers.
struct Hechos {
    bool renderDelJugador;       // SDL_RENDER_DRIVER is set
    bool aceleracionDelJugador;  // SDL_FRAMEBUFFER_ACCELERATION is set
    Destino destino;             // where the window goes
    bool servidorLeido;          // the X server answered every question asked of it
    bool dri3, dri2, nvGlx;      // its extensions through which OpenGL reaches a graphics driver
    bool openGLDelJugador;       // SDL_OPENGL_LIBRARY or SDL_VIDEO_GL_DRIVER is set
    Pila pila;                   // the SDL the game will load
};

bool presentarSinOpenGL(const Hechos &hechos);
                                 // true only where the player chose nothing and OpenGL could only
                                 // be Mesa's software drawing
bool ventanaSinOpenGL(const Hechos &hechos);
                                 // true where presentarSinOpenGL is, SDL 3 lies under a layer that
                                 // opens a plain window when OpenGL cannot be loaded, and the player
                                 // named no OpenGL library
Hechos leerHechos(const Pila &pila);
                                 // the environment, and the X server's extensions when it
                                 // matters, asked within 2 s; any failure leaves servidorLeido
                                 // false, and an end signal meanwhile ends the launcher by it
bool elegirPresentacion(const Pila &pila);
                                 // sets SDL_RENDER_DRIVER=software and SDL_FRAMEBUFFER_ACCELERATION=0
                                 // where presentarSinOpenGL says so, and SDL_OPENGL_LIBRARY to a
                                 // library that cannot exist where ventanaSinOpenGL does, which it
                                 // returns; the player's values stay as they are
extern const char *const kBibliotecaOpenGL;  // SDL_OPENGL_LIBRARY, the variable elegirPresentacion may set
