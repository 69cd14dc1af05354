// kiro_play.cpp -- the supervisor play.sh runs the built game through, in the folder it is started in
//
// The game's output and status are its own; a game that could not start with the launcher's own
// settings gets one start more without them; when it still could not start, one line says why,
// and the way to play without sound only where a display was reached.
#include "eleccion.h"
#include "palabras.h"
#include "pantalla.h"
#include "supervisor.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <string>

const char kQuien[] = "play.sh";

static const char kJuego[] = "./kiro";
static const char kPistaMuda[] = "cd build && SDL_AUDIODRIVER=dummy ./kiro";

int main()
{
    vigilar();
    olvidarVacias();
    const Video video = videoDelEntorno();
    exigirPantalla(video);
    const int carpeta = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (carpeta < 0)
        salir(kEstadoPreparar, "cannot open the game's folder: %s", strerror(errno));

    // Where OpenGL could only be drawn in software, SDL shows the frames without it, and the
    // sound takes the way measured to be soonest on this stack.
    Eleccion eleccion = elegir(leerPila());
    Salida salida;
    int estado = jugar(carpeta, kJuego, salida);
    if (!huboSenal() && estado == kEstadoSdl && dejarEleccion(eleccion, salida))
        estado = jugar(carpeta, kJuego, salida);
    vaciar(salida);
    acabarSiHuboSenal();
    if (estado == kEstadoSdl && explicarVentana(salida, video) && mezcladorFallo(salida)) {
        std::string sonido = describir("SDL_AUDIODRIVER");
        if (puesta("AUDIODEV"))
            sonido += ", " + describir("AUDIODEV");
        decir("the game could not open a sound device (%s); to play without sound: %s", sonido.c_str(), kPistaMuda);
    }
    return estado;
}
