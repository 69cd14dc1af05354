// eleccion.cpp -- the launcher's own settings for the game, and taking back those it could not start with
#include "eleccion.h"

#include "camino.h"
#include "palabras.h"
#include "presentacion.h"
#include "supervisor.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

// libX11 reads the whole Compose table at every start, 8 to 9 ms, unless it finds its own cache
// of it: only for a user other than root, in a folder of theirs that no one else may write,
// renewed once a day. The name is relative to the game's working folder, the player's, so that
// nothing of the folder's path reaches libX11, which takes an '=' there for another field.
static const char kCacheCompose[] = ".compose-cache";
static const char kVariableCompose[] = "XCOMPOSECACHE";

Eleccion elegir(const Pila &pila)
{
    Eleccion eleccion;
    eleccion.sinOpenGL = elegirPresentacion(pila);
    eleccion.sonido = elegirSonido(pila);
    return eleccion;
}

void elegirCacheCompose(int carpeta)
{
    if (geteuid() == 0 || puesta(kVariableCompose))
        return;
    const int fd = carpetaPropia(carpeta, kCacheCompose);
    if (fd < 0)
        return;
    close(fd);
    setenv(kVariableCompose, kCacheCompose, 1);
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
