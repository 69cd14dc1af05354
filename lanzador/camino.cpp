// camino.cpp -- the descriptor walk to a folder: links followed only where no one else could have put them
#include "camino.h"

#include "pasos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>

static constexpr mode_t kSoloMio = 0700;  // what the base directory rules ask of a folder made
static constexpr mode_t kEscribenOtros = S_IWGRP | S_IWOTH;
static constexpr int kEnlacesMax = 40;
static constexpr int kAbrir = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

static std::deque<std::string> partes(const std::string &ruta)
{
    std::deque<std::string> v;
    for (size_t i = 0; i < ruta.size();) {
        const size_t fin = std::min(ruta.find('/', i), ruta.size());
        if (fin > i && ruta.compare(i, fin - i, ".") != 0)
            v.push_back(ruta.substr(i, fin - i));
        i = fin + 1;
    }
    return v;
}

static std::string dentro(const std::string &carpeta, const std::string &nombre)
{
    return carpeta == "/" ? "/" + nombre : carpeta + "/" + nombre;
}

static std::string arriba(const std::string &carpeta)
{
    const size_t barra = carpeta.rfind('/');
    return barra == 0 || barra == std::string::npos ? "/" : carpeta.substr(0, barra);
}

// The components from here on that a ".." takes back out of the next one: a missing folder
// that the path leaves at once is neither needed nor made.
static size_t dejadaEnSeguida(const std::deque<std::string> &quedan)
{
    int hondo = 0;
    for (size_t i = 0; i < quedan.size(); ++i) {
        hondo += quedan[i] == ".." ? -1 : 1;
        if (hondo < 0)
            return i + 1;
    }
    return 0;
}

static bool deNadieMas(const struct stat &st)
{
    return st.st_uid == getuid() || st.st_uid == 0;
}

// A link found on the way is followed only where no one but its owner, root or the player could
// have put it: in a folder of theirs that no one else may write, or in a sticky one.
static Tropiezo juzgarEnlace(int carpeta, const struct stat &enlace, bool elUltimo)
{
    struct stat st;
    if (fstat(carpeta, &st) != 0)
        return Tropiezo::entrar;
    if (!(enlace.st_uid == getuid() || (!elUltimo && enlace.st_uid == 0)))
        return Tropiezo::enlaceAjeno;
    if (!deNadieMas(st) || ((st.st_mode & kEscribenOtros) && !(st.st_mode & S_ISVTX)))
        return Tropiezo::enlaceExpuesto;
    return Tropiezo::ninguno;
}

// A folder just made is the player's alone: a default ACL above may have given others a way
// in, and the umask may have taken the player's own writing away.
static int soloMia(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return errno;
    if (st.st_uid != getuid())
        return EPERM;
    fremovexattr(fd, "system.posix_acl_access");
    fremovexattr(fd, "system.posix_acl_default");
    return fchmod(fd, kSoloMio) == 0 ? 0 : errno;
}

static Camino parar(Camino c, int fd, Tropiezo t, int error, const std::string &donde)
{
    if (fd >= 0)
        close(fd);
    c.fd = -1;
    c.tropiezo = t;
    c.error = error;
    c.donde = donde;
    return c;
}

Camino recorrer(const std::string &ruta)
{
    Camino c;
    std::deque<std::string> quedan = partes(ruta);
    std::string aqui = "/";
    int fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return parar(c, fd, Tropiezo::entrar, errno, aqui);
    int enlaces = 0;
    while (!quedan.empty()) {
        const std::string nombre = quedan.front();
        quedan.pop_front();
        const bool ultimo = quedan.empty();
        const std::string donde = nombre == ".." ? arriba(aqui) : dentro(aqui, nombre);
        if (ultimo && !c.enlazado)
            paso("casa");
        int siguiente = openat(fd, nombre.c_str(), kAbrir);
        bool hecha = false;
        if (siguiente < 0 && errno == ENOENT) {
            if (const size_t dejar = dejadaEnSeguida(quedan)) {
                quedan.erase(quedan.begin(), quedan.begin() + dejar);
                continue;
            }
            struct stat st;
            if (fstat(fd, &st) != 0)
                return parar(c, fd, Tropiezo::entrar, errno, aqui);
            if (!deNadieMas(st))
                return parar(c, fd, Tropiezo::carpetaAjena, 0, aqui);
            if (mkdirat(fd, nombre.c_str(), kSoloMio) == 0)
                hecha = true;
            else if (errno != EEXIST)
                return parar(c, fd, Tropiezo::hacer, errno, donde);
            siguiente = openat(fd, nombre.c_str(), kAbrir);
        }
        if (siguiente < 0 && (errno == ELOOP || errno == ENOTDIR)) {
            struct stat enlace;
            if (fstatat(fd, nombre.c_str(), &enlace, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(enlace.st_mode)) {
                const Tropiezo t = juzgarEnlace(fd, enlace, ultimo);
                if (t != Tropiezo::ninguno)
                    return parar(c, fd, t, t == Tropiezo::entrar ? errno : 0, donde);
                if (++enlaces > kEnlacesMax)
                    return parar(c, fd, Tropiezo::demasiadosEnlaces, ELOOP, donde);
                char destino[PATH_MAX];
                const ssize_t largo = readlinkat(fd, nombre.c_str(), destino, sizeof destino - 1);
                if (largo <= 0)
                    return parar(c, fd, Tropiezo::leerEnlace, largo < 0 ? errno : ENOENT, donde);
                destino[largo] = 0;
                const std::deque<std::string> mas = partes(destino);
                quedan.insert(quedan.begin(), mas.begin(), mas.end());
                c.enlazado = true;
                if (destino[0] == '/') {
                    close(fd);
                    aqui = "/";
                    fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                    if (fd < 0)
                        return parar(c, fd, Tropiezo::entrar, errno, aqui);
                }
                continue;
            }
            errno = ENOTDIR;
        }
        if (siguiente < 0) {
            const int e = errno;
            return parar(c, fd, e == ENOTDIR || e == EEXIST ? Tropiezo::enMedio : Tropiezo::entrar, e, donde);
        }
        close(fd);
        fd = siguiente;
        aqui = donde;
        if (hecha) {
            if (const int e = soloMia(fd))
                return parar(c, fd, Tropiezo::hacer, e, donde);
        }
        c.hecha = hecha;
    }
    c.fd = fd;
    c.donde = aqui;
    return c;
}

int carpetaPropia(int dentro, const char *nombre)
{
    if (mkdirat(dentro, nombre, kSoloMio) != 0 && errno != EEXIST)
        return -1;
    const int fd = openat(dentro, nombre, kAbrir);
    if (fd < 0)
        return -1;
    if (const int e = soloMia(fd)) {
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}
