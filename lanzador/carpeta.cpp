// carpeta.cpp -- the player's folder made ready: reached by the walk, checked, locked and linked, and each refusal in words
#include "carpeta.h"

#include "palabras.h"
#include "pasos.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

static const char kCarpetaJugador[] = "kiro";
static const char kDatosLocales[] = ".local/share";
static constexpr mode_t kEscribenOtros = S_IWGRP | S_IWOTH;

static std::string unir(std::string carpeta, const std::string &resto)
{
    while (!carpeta.empty() && carpeta.back() == '/')
        carpeta.pop_back();
    return carpeta + "/" + resto;
}

// The base directory rules ask for absolute paths; any other is ignored.
bool rutaDeCarpeta(const char *xdgDataHome, const char *home, std::string &ruta)
{
    if (xdgDataHome && xdgDataHome[0] == '/')
        ruta = unir(xdgDataHome, kCarpetaJugador);
    else if (home && home[0] == '/')
        ruta = unir(unir(home, kDatosLocales), kCarpetaJugador);
    else
        return false;
    return true;
}

static Fallo fallo(Motivo m, int error = 0)
{
    Fallo f;
    f.motivo = m;
    f.error = error;
    return f;
}

// The folder held is the player's alone: theirs, and no one else may write in it (an ACL that
// lets others write shows as the group's write bit, its mask). A second game in it would write
// its table over the first one's, so the folder is locked while this one runs.
Fallo abrirCarpeta(Carpeta &c, const std::string &datos)
{
    if (!rutaDeCarpeta(puesta("XDG_DATA_HOME"), puesta("HOME"), c.nombrada))
        return fallo(Motivo::sinCasa);
    Fallo f;
    f.camino = recorrer(c.nombrada);
    if (f.camino.fd < 0) {
        f.motivo = Motivo::camino;
        return f;
    }
    c.fd = f.camino.fd;
    c.mostrada = c.nombrada;
    if (f.camino.enlazado && f.camino.donde != c.nombrada)
        c.mostrada += " (which leads to " + f.camino.donde + ")";
    paso("carpeta");
    struct stat st, instalados;
    if (fstat(c.fd, &st) != 0)
        return fallo(Motivo::mirar, errno);
    if (stat(datos.c_str(), &instalados) == 0 && instalados.st_dev == st.st_dev && instalados.st_ino == st.st_ino)
        return fallo(Motivo::instalada);
    if (st.st_uid != getuid())
        return fallo(Motivo::ajena);
    if (st.st_mode & kEscribenOtros)
        return fallo(Motivo::escribenOtros);
    // A file system without locks still gets its game.
    if (flock(c.fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return fallo(Motivo::ocupada);
    return Fallo();
}

// A fresh name beside the final one, never found there before.
static std::string nombreNuevo(const std::string &archivo)
{
    // Should the kernel give no random bytes, the clock's do: a name taken is drawn again.
    unsigned char azar[8];
    if (getrandom(azar, sizeof azar, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof azar)) {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        memcpy(azar, &t.tv_nsec, std::min(sizeof azar, sizeof t.tv_nsec));
    }
    std::string n = "." + archivo + ".";
    static const char kHex[] = "0123456789abcdef";
    for (unsigned char b : azar) {
        n += kHex[b >> 4];
        n += kHex[b & 15];
    }
    return n;
}

static Fallo enMedio(Motivo m, const std::string &archivo)
{
    Fallo f = fallo(m);
    f.archivo = archivo;
    return f;
}

// Each run-time file is a link into the installed folder, renewed when it leads elsewhere (an
// upgrade, a move) by a fresh link renamed over it: nothing found under the name is opened,
// followed or written through, a folder or a file there is the player's and is left as it is,
// and a complete folder needs no writing. maxi.pun is left alone.
Fallo enlazar(const Carpeta &c, const std::string &datos, const std::vector<std::string> &archivos)
{
    paso("comprobada");
    for (const std::string &a : archivos) {
        const std::string destino = datos + "/" + a;
        struct stat st;
        if (fstatat(c.fd, a.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(st.st_mode))
                return enMedio(Motivo::carpetaEnMedio, a);
            if (!S_ISLNK(st.st_mode))
                return enMedio(Motivo::archivoEnMedio, a);
            char ahora[PATH_MAX];
            const ssize_t n = readlinkat(c.fd, a.c_str(), ahora, sizeof ahora);
            if (n >= 0 && destino.compare(0, std::string::npos, ahora, n) == 0)
                continue;
        }
        std::string nuevo;
        int hecho;
        do {
            nuevo = nombreNuevo(a);
            hecho = symlinkat(destino.c_str(), c.fd, nuevo.c_str());
        } while (hecho != 0 && errno == EEXIST);
        if (hecho == 0) {
            paso("enlace");
            hecho = renameat(c.fd, nuevo.c_str(), c.fd, a.c_str());
            if (hecho != 0) {
                const int e = errno;
                unlinkat(c.fd, nuevo.c_str(), 0);
                errno = e;
            }
        }
        if (hecho != 0) {
            if (errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST)
                return enMedio(Motivo::carpetaEnMedio, a);
            return fallo(Motivo::colocar, errno);
        }
    }
    return Fallo();
}

// ---------------------------------------------------------------------------------------------
// The words for each refusal

// Errors the player can put right with a folder of their own; the rest (too many open files,
// no memory, a failing disk) say enough by themselves.
static bool delaCarpeta(int error)
{
    static const int kDeLaCarpeta[] = {EACCES, EPERM, EROFS, ENOTDIR, ENOENT, EEXIST, ELOOP, ENAMETOOLONG};
    return std::find(std::begin(kDeLaCarpeta), std::end(kDeLaCarpeta), error) != std::end(kDeLaCarpeta);
}

static std::string porque(int error, const char *consejo)
{
    std::string s = std::string(" (") + strerror(error) + ")";
    if (delaCarpeta(error))
        s += std::string("; ") + consejo;
    return s;
}

static const char kTuya[] = "set XDG_DATA_HOME to a folder of your own";
static const char kEscribible[] = "set XDG_DATA_HOME to a folder you can write";

static std::string delCamino(const Camino &k, const std::string &n)
{
    const std::string hacer = "cannot make the folder for your high scores, " + n;
    const std::string entrar = "cannot enter the folder for your high scores, " + n;
    const std::string en = k.donde == n ? "" : ": " + k.donde;
    switch (k.tropiezo) {
    case Tropiezo::hacer:
        return hacer + en + porque(k.error, kEscribible);
    case Tropiezo::enMedio:
        return hacer + ": " + k.donde + " is not a folder; " + kEscribible;
    case Tropiezo::carpetaAjena:
        return hacer + ": " + k.donde + " belongs to another user, and nothing is made in another user's "
               "folder; start the game as that user, or " + kTuya;
    case Tropiezo::enlaceAjeno:
        if (k.donde == n)
            return "your game folder " + n + " is a link that belongs to another user; " + kTuya;
        return "the link " + k.donde + " belongs to another user, and it lies on the way to your game folder " + n +
               "; " + kTuya;
    case Tropiezo::enlaceExpuesto:
        return "the link " + k.donde + ", on the way to your game folder " + n + ", lies in a folder others can "
               "write, so anyone could have put it there; " + kTuya;
    case Tropiezo::demasiadosEnlaces:
        return entrar + ": too many links on the way, the last at " + k.donde + "; " + kTuya;
    case Tropiezo::leerEnlace:
        return entrar + ": cannot read the link " + k.donde + porque(k.error, kTuya);
    case Tropiezo::entrar:
    case Tropiezo::ninguno:
        break;
    }
    return entrar + en + porque(k.error, kTuya);
}

std::string enPalabras(const Fallo &f, const Carpeta &c)
{
    const std::string m = c.mostrada;
    switch (f.motivo) {
    case Motivo::sinCasa:
        return "neither XDG_DATA_HOME nor HOME is set to an absolute path (" + describir("XDG_DATA_HOME") + ", " +
               describir("HOME") + "), so there is no folder for your high scores";
    case Motivo::camino:
        return delCamino(f.camino, c.nombrada);
    case Motivo::mirar:
        return "cannot look at the folder for your high scores, " + m + porque(f.error, kTuya);
    case Motivo::instalada:
        return "your game folder " + m + " is the installed game's own folder; set XDG_DATA_HOME to another folder";
    case Motivo::ajena:
        return "your game folder " + m + " belongs to another user; " + kTuya;
    case Motivo::escribenOtros:
        return "your game folder " + m + " can be written by other users; take that away (chmod go-w) or " + kTuya;
    case Motivo::ocupada:
        return "another game is running in your game folder " + m + "; one game at a time keeps the high "
               "scores, so this one does not start";
    case Motivo::carpetaEnMedio:
        return "your game folder " + m + " holds a folder named " + f.archivo + " where the game's file goes; "
               "move it away";
    case Motivo::archivoEnMedio:
        return "your game folder " + m + " holds a file named " + f.archivo + " where the game's link to its "
               "installed file goes; it is left as it is: move it away";
    case Motivo::colocar:
        return "cannot place the game's files in " + m + porque(f.error, "it must be a folder you can write");
    case Motivo::ninguno:
        break;
    }
    return "";
}
