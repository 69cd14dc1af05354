// presentacion.h -- how SDL 1.2 on SDL 2 or 3 shows the game's frames, chosen before the game starts
#pragma once

#include "pila.h"

// Where SDL will open the game's window.
enum class Destino { otro, x11, wayland };

// What the choice rests on: the player's own settings, and what the display server offers.
struct Hechos {
    bool renderDelJugador;       // SDL_RENDER_DRIVER is set, to anything
    bool aceleracionDelJugador;  // SDL_FRAMEBUFFER_ACCELERATION is set, to anything
    Destino destino;             // where the window goes
    bool servidorLeido;          // the X server answered every question asked of it
    bool dri3, dri2, nvGlx;      // its extensions through which OpenGL reaches a graphics driver
    bool openGLDelJugador;       // SDL_OPENGL_LIBRARY or SDL_VIDEO_GL_DRIVER is set, to anything
    Pila pila;                   // the SDL the game will load
};

Destino destinoDelVideo(const char *videoDriver, const char *display, const char *waylandDisplay);
                                 // where SDL goes with these variables (null: unset)
bool presentarSinOpenGL(const Hechos &hechos);
                                 // true only where the player chose nothing and OpenGL could only
                                 // be Mesa's software drawing
bool ventanaSinOpenGL(const Hechos &hechos);
                                 // true where presentarSinOpenGL is, SDL 3 lies under a layer that
                                 // opens a plain window when OpenGL cannot be loaded, and the player
                                 // named no OpenGL library
Hechos leerHechos(const Pila &pila);
                                 // the environment, and the X server's extensions when it
                                 // matters; any failure leaves servidorLeido false
bool elegirPresentacion(const Pila &pila = leerPila());
                                 // sets SDL_RENDER_DRIVER=software and SDL_FRAMEBUFFER_ACCELERATION=0
                                 // where presentarSinOpenGL says so, and SDL_OPENGL_LIBRARY to a
                                 // library that cannot exist where ventanaSinOpenGL does, which it
                                 // returns; a value already there stays
extern const char *const kBibliotecaOpenGL;  // SDL_OPENGL_LIBRARY, the variable elegirPresentacion may set
