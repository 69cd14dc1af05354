// eleccion.cpp -- the launcher's own settings for the game, and taking back those it could not start with
#include "eleccion.h"

#include "palabras.h"
#include "presentacion.h"
#include "supervisor.h"

#include <cstdlib>
#include <string>

Eleccion elegir(const Pila &pila)
{
    Eleccion eleccion;
    eleccion.sinOpenGL = elegirPresentacion(pila);
    eleccion.sonido = elegirSonido(pila);
    return eleccion;
}

// Takes NAME out of the environment, noting it as the player would write it.
static void dejar(const char *nombre, std::string &dejadas)
{
    dejadas += (dejadas.empty() ? "" : " ") + describir(nombre);
    unsetenv(nombre);
}

// A window that did not open may be the OpenGL library's doing, or the sound driver's: SDL
// starts the sound with the rest. A mixer that did not open, the driver's or the latency's. The
// software renderer always opens, so it stays.
bool dejarEleccion(Eleccion &eleccion, Salida &salida)
{
    const bool ventana = !ventanaAbierta(salida);
    const bool sonido = ventana || mezcladorFallo(salida);
    std::string dejadas;
    if (ventana && eleccion.sinOpenGL) {
        dejar(kBibliotecaOpenGL, dejadas);
        eleccion.sinOpenGL = false;
    }
    if (sonido && eleccion.sonido.driver) {
        dejar(kDriverSonido, dejadas);
        eleccion.sonido.driver = nullptr;
    }
    if (sonido && !ventana && eleccion.sonido.latencia) {
        dejar(kLatenciaPulse, dejadas);
        eleccion.sonido.latencia = nullptr;
    }
    if (dejadas.empty())
        return false;
    vaciar(salida);
    terminarLinea(salida, true);
    decir("the game could not open its %s with what %s chose for it (%s); starting it once more without that",
          ventana ? "window" : "sound", kQuien, dejadas.c_str());
    return true;
}
