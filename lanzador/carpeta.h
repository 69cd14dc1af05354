// carpeta.h -- the player's folder: where it lies, the walk to it, its checks, one game at a time, the links to the installed files
#pragma once

#include "camino.h"

#include <string>
#include <vector>

// Why the player's folder cannot be used, each worded by enPalabras.
enum class Motivo {
    ninguno,
    sinCasa,         // neither XDG_DATA_HOME nor HOME is an absolute path
    camino,          // the walk stopped short, as Fallo::camino says
    mirar,           // the folder held could not be looked at (error)
    instalada,       // it is the installed game's own folder
    ajena,           // it belongs to another user
    escribenOtros,   // others may write in it
    ocupada,         // another game runs in it
    carpetaEnMedio,  // a folder stands under a game file's name
    archivoEnMedio,  // a file that is no link stands under a game file's name
    colocar,         // a link could not be put in place (error)
};

struct Fallo {
    Motivo motivo = Motivo::ninguno;
    int error = 0;         // errno, where the reason has one
    Camino camino;         // where the walk stopped
    std::string archivo;   // the game's file whose name is taken
    explicit operator bool() const { return motivo != Motivo::ninguno; }
};

struct Carpeta {
    int fd = -1;           // held, and locked while this launcher runs
    std::string nombrada;  // as the player names it
    std::string mostrada;  // the same, with where its links lead
};

bool rutaDeCarpeta(const char *xdgDataHome, const char *home, std::string &ruta);
                           // the player's folder for these values (null: unset): under an absolute
                           // XDG_DATA_HOME, else under an absolute HOME's .local/share; false when
                           // neither is absolute
Fallo abrirCarpeta(Carpeta &c, const std::string &datos);
                           // reaches the folder the environment names and holds it: the player's
                           // alone, not DATOS (the installed files' folder), no other game in it
Fallo enlazar(const Carpeta &c, const std::string &datos, const std::vector<std::string> &archivos);
                           // links each of ARCHIVOS into DATOS, renewing a link that leads
                           // elsewhere; nothing else under their names is touched
std::string enPalabras(const Fallo &f, const Carpeta &c);
                           // the one line that tells the player what is wrong and what to do
