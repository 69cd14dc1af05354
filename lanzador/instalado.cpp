// instalado.cpp -- where the installed game and its run-time files lie, relative to the launcher
#include "instalado.h"

#include "palabras.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

// Resolves the launcher's own executable to its real folder, reaches the game and data folders
// from there, and checks the program and each listed file. A failed check ends the launcher
// through salir, so a returned Instalado has passed them all. Both folders are kept with links
// resolved, and enlazar builds its link targets from datos.
static const char kPrograma[] = "kiro";

static std::string carpetaDe(const std::string &ruta)
{
    const size_t barra = ruta.rfind('/');
    // "/usr/bin/kiro" gives "/usr/bin", "/kiro" gives "/", and a bare name gives ".".
    return barra == std::string::npos ? "." : barra == 0 ? "/" : ruta.substr(0, barra);
}

static bool realPath(const std::string &ruta, std::string &real)
{
    // Given null, realpath allocates the result, freed below once copied; on failure errno stays
    // for the caller's message.
    char *r = realpath(ruta.c_str(), nullptr);
    if (!r)
        return false;
    real = r;
    free(r);
    return true;
}

static std::vector<std::string> archivosDelJuego()
{
    std::vector<std::string> v;
    const std::string todos = KIRO_ARCHIVOS;
    for (size_t i = 0; i < todos.size();) {
        // After the last name find gives npos, cut here to the length so that fin + 1 ends the
        // loop. In "a  b" the second space gives fin == i, and no empty name is added.
        const size_t fin = std::min(todos.find(' ', i), todos.size());
        if (fin > i)
            v.push_back(todos.substr(i, fin - i));
        i = fin + 1;
    }
    return v;
}

// The installed folders are found from the launcher's own, so a staged or moved install works.
Instalado buscarInstalado()
{
    std::string yo;
    if (!realPath("/proc/self/exe", yo))
        salir(kEstadoPreparar, "cannot find where kiro is installed: %s", strerror(errno));
    const std::string aqui = carpetaDe(yo);
    auto desde = [&aqui](const char *ruta) { return ruta[0] == '/' ? std::string(ruta) : aqui + "/" + ruta; };
    Instalado i;
    std::string juegos;
    if (!realPath(desde(KIRO_A_JUEGO), juegos) || !realPath(desde(KIRO_A_DATOS), i.datos) ||
        access((juegos + "/" + kPrograma).c_str(), X_OK) != 0) {
        salir(kEstadoPreparar, "the installed game is missing: looked for %s/%s and %s from %s", KIRO_A_JUEGO, kPrograma,
              KIRO_A_DATOS, aqui.c_str());
    }
    i.juego = juegos + "/" + kPrograma;
    i.archivos = archivosDelJuego();
    for (const std::string &a : i.archivos) {
        const std::string ruta = i.datos + "/" + a;
        struct stat st;
        // stat follows links, so a link to a readable regular file passes.
        if (stat(ruta.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(ruta.c_str(), R_OK) != 0)
            salir(kEstadoPreparar, "the installed game is incomplete: %s is missing or unreadable; install kiro again",
                  ruta.c_str());
    }
    return i;
}
