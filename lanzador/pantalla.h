// pantalla.h -- where the game's window goes, whether that display can be reached, and why no window opened
#pragma once

#include <string>

struct Salida;

// Where SDL will open the game's window.
enum class Destino { otro, x11, wayland };

// The one reading of SDL_VIDEODRIVER, DISPLAY and WAYLAND_DISPLAY, each set only when it holds a value.
struct Video {
    bool delJugador;     // SDL_VIDEODRIVER is set: SDL goes where the player said
    bool nombrada;       // a display is named, or the player chose the driver
    Destino destino;     // where SDL goes
    const char *pedido;  // the driver to ask SDL for, so that a display named alone is the only
                         // one tried; null where SDL chooses
};

Video videoDe(const char *videoDriver, const char *display, const char *waylandDisplay);
                                   // the reading of these values (null or empty: unset)
Video videoDelEntorno();           // the same of the environment
bool leerPantallaX(const std::string &display, std::string &host, int &numero);
                                   // an X display named as DISPLAY names it: the host ("" or
                                   // "unix" for this machine's socket) and the display's number;
                                   // false when DISPLAY is not of that form
void exigirPantalla(const Video &video);
                                   // ends with status 1 and one line where no display is named
                                   // and the player chose no driver: the game would run unseen
void pedirVideo(const Video &video);
                                   // asks SDL for the driver video.pedido names, if any
bool explicarVentana(const Salida &salida, const Video &video);
                                   // after the game's status 1, says in one line why its window
                                   // did not open, if it did not; false when no display could
                                   // be reached, which then is all there is to say
