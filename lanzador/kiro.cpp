// kiro.cpp -- the installed kiro: makes the player's folder ready and supervises the game in it
//
// Set-up, start, loop, end: the display is checked, the installed game found, the player's folder
// walked to, checked, locked and linked, and the game runs as the launcher's child with its output
// passed on (supervisor.cpp); a game that could not start with the launcher's own settings gets
// one start more without them, and a mixer that failed one silent start more.
#include "carpeta.h"
#include "eleccion.h"
#include "instalado.h"
#include "palabras.h"
#include "pantalla.h"
#include "supervisor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char kQuien[] = "kiro";

static constexpr int kEstadoUso = 2;
static const char kSonidoMudo[] = "dummy";  // the silent driver of the game's second start
static const char kUso[] = "usage: kiro [--help | --version]";

static void ayuda()
{
    printf("%s\n"
           "Starts kiro, a small arcade shooter, in your own game folder, where your high scores live.\n"
           "  --help     print this help and exit\n"
           "  --version  print the version and exit\n"
           "The controls, files and exit statuses are in its manual: man 6 kiro\n",
           kUso);
}

static void leerArgumentos(int argc, char **argv)
{
    if (argc == 1)
        return;
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        ayuda();
        exit(0);
    }
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        printf("kiro %s\n", KIRO_VERSION);
        exit(0);
    }
    if (argc == 2)
        decir("unknown argument: %s", argv[1]);
    else
        decir("too many arguments");
    fprintf(stderr, "%s\n", kUso);
    exit(kEstadoUso);
}

static bool sinSonido()
{
    const char *sonido = puesta("SDL_AUDIODRIVER");
    return sonido && strcmp(sonido, kSonidoMudo) == 0;
}

int main(int argc, char **argv)
{
    vigilar();
    leerArgumentos(argc, argv);
    olvidarVacias();
    const Video video = videoDelEntorno();
    exigirPantalla(video);
    pedirVideo(video);
    const Instalado instalado = buscarInstalado();
    Carpeta carpeta;
    Fallo fallo = abrirCarpeta(carpeta, instalado.datos);
    if (!fallo)
        fallo = enlazar(carpeta, instalado.datos, instalado.archivos);
    if (fallo)
        salir(kEstadoPreparar, "%s", enPalabras(fallo, carpeta).c_str());

    // Where OpenGL could only be drawn in software, SDL shows the frames without it, the sound
    // takes the way measured to be soonest on this stack, and libX11 keeps its Compose table
    // in the player's folder.
    Eleccion eleccion = elegir(leerPila());
    elegirCacheCompose(carpeta.fd);
    Salida salida;
    int estado = jugar(carpeta.fd, instalado.juego, salida);
    if (!huboSenal() && estado == kEstadoSdl && dejarEleccion(eleccion, salida))
        estado = jugar(carpeta.fd, instalado.juego, salida);
    if (!huboSenal() && estado == kEstadoSdl && !sinSonido() && mezcladorFallo(salida)) {
        vaciar(salida);
        terminarLinea(salida, true);
        decir("no sound device could be opened; starting the game again without sound (SDL_AUDIODRIVER=%s)",
              kSonidoMudo);
        setenv("SDL_AUDIODRIVER", kSonidoMudo, 1);
        estado = jugar(carpeta.fd, instalado.juego, salida);
    }
    vaciar(salida);
    acabarSiHuboSenal();
    if (estado == kEstadoSdl)
        explicarVentana(salida, video);
    return estado;
}
