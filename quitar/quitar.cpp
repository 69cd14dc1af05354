// quitar.cpp -- kiro-quitar: removes one thing an install put in place, reached by descriptor and through no link
//
// The uninstall (cmake/uninstall.cmake) runs it once for each entry of an install's record:
//
//     kiro-quitar archivo RUTA SHA256    a plain file, while its contents have that checksum
//     kiro-quitar enlace RUTA DESTINO    a symbolic link, while it leads to DESTINO
//     kiro-quitar carpeta RUTA           a folder, once it is empty
//
// RUTA is absolute and holds no "..". It prints one line, what became of RUTA, and ends with
// kHecho (removed, or already gone), kDejado (left in place: changed, or reached through a link),
// kFallo (could not be removed) or kUso (bad arguments).
//
// Each folder on the way is opened relative to the one before, from /, without following a link,
// and held by its descriptor; the file is checked through its own descriptor and removed by name
// from the folder held. So no link put on the way at any moment, by anyone, makes it act anywhere
// else: what another user can swap is at most a folder that user may change, and so their own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

static constexpr int kHecho = 0;
static constexpr int kDejado = 1;
static constexpr int kFallo = 2;
static constexpr int kUso = 64;

// ---------------------------------------------------------------------------------------------
// SHA-256 (FIPS 180-4), the checksum the install records with CMake's file(SHA256)

static constexpr uint32_t kRondas[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

struct Sha256 {
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    unsigned char bloque[64];
    size_t lleno = 0;
    uint64_t bytes = 0;
};

static uint32_t rotar(uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

static void comprimir(Sha256 &s)
{
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(s.bloque[4 * i]) << 24 | uint32_t(s.bloque[4 * i + 1]) << 16 |
               uint32_t(s.bloque[4 * i + 2]) << 8 | uint32_t(s.bloque[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = rotar(w[i - 15], 7) ^ rotar(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = rotar(w[i - 2], 17) ^ rotar(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = s.h[0], b = s.h[1], c = s.h[2], d = s.h[3];
    uint32_t e = s.h[4], f = s.h[5], g = s.h[6], h = s.h[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t t1 = h + (rotar(e, 6) ^ rotar(e, 11) ^ rotar(e, 25)) + ((e & f) ^ (~e & g)) +
                            kRondas[i] + w[i];
        const uint32_t t2 = (rotar(a, 2) ^ rotar(a, 13) ^ rotar(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    s.h[0] += a;
    s.h[1] += b;
    s.h[2] += c;
    s.h[3] += d;
    s.h[4] += e;
    s.h[5] += f;
    s.h[6] += g;
    s.h[7] += h;
}

static void anadir(Sha256 &s, const unsigned char *datos, size_t n)
{
    s.bytes += n;
    while (n > 0) {
        const size_t parte = std::min(n, sizeof s.bloque - s.lleno);
        memcpy(s.bloque + s.lleno, datos, parte);
        s.lleno += parte;
        datos += parte;
        n -= parte;
        if (s.lleno == sizeof s.bloque) {
            comprimir(s);
            s.lleno = 0;
        }
    }
}

// The checksum in lowercase hexadecimal, as CMake writes it.
static std::string terminar(Sha256 &s)
{
    const uint64_t bits = s.bytes * 8;
    const unsigned char uno = 0x80, cero = 0;
    anadir(s, &uno, 1);
    while (s.lleno != 56)
        anadir(s, &cero, 1);
    unsigned char largo[8];
    for (int i = 0; i < 8; ++i)
        largo[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    anadir(s, largo, sizeof largo);
    std::string hex;
    char par[3];
    for (uint32_t palabra : s.h)
        for (int i = 24; i >= 0; i -= 8) {
            snprintf(par, sizeof par, "%02x", (palabra >> i) & 0xff);
            hex += par;
        }
    return hex;
}

// The checksum of what FD holds from its start; false with errno set when a read fails.
static bool sumar(int fd, std::string &suma)
{
    Sha256 s;
    unsigned char trozo[65536];
    for (;;) {
        const ssize_t n = read(fd, trozo, sizeof trozo);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        anadir(s, trozo, static_cast<size_t>(n));
    }
    suma = terminar(s);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The walk from / to the folder that holds RUTA's last component, one component at a time:
//
//     found on the way     the walk
//     a folder             goes on, holding that folder by its descriptor
//     a symbolic link      stops: kEnlace, whoever made the link and wherever it leads
//     nothing              stops: kFalta
//     not a folder         stops: kFalta, as nothing of the install can lie below it
//     a folder it may not  stops: kCerrada, errno kept
//     search or open

enum class Camino { kCarpeta, kEnlace, kFalta, kCerrada };

static int gCarpeta = -1;    // the folder holding RUTA's last component, once the walk reached it
static std::string gNombre;  // that last component

static void cerrar(int fd)
{
    if (fd >= 0)
        close(fd);
}

static Camino recorrer(const std::string &ruta)
{
    int fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Camino::kCerrada;
    size_t inicio = 1;
    for (;;) {
        while (inicio < ruta.size() && ruta[inicio] == '/')
            ++inicio;
        size_t fin = ruta.find('/', inicio);
        if (fin == std::string::npos)
            fin = ruta.size();
        std::string nombre = ruta.substr(inicio, fin - inicio);
        size_t resto = fin;
        while (resto < ruta.size() && ruta[resto] == '/')
            ++resto;
        if (resto == ruta.size()) {
            gCarpeta = fd;
            gNombre = nombre;
            return Camino::kCarpeta;
        }
        const int siguiente = openat(fd, nombre.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st;
        const int error = siguiente < 0 ? errno : fstat(siguiente, &st) < 0 ? errno : 0;
        cerrar(fd);
        if (error != 0) {
            cerrar(siguiente);
            errno = error;
            return error == ENOENT || error == ENOTDIR ? Camino::kFalta : Camino::kCerrada;
        }
        if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) {
            close(siguiente);
            return S_ISLNK(st.st_mode) ? Camino::kEnlace : Camino::kFalta;
        }
        fd = siguiente;
        inicio = resto;
    }
}

// ---------------------------------------------------------------------------------------------
// What became of RUTA, in one line

static int decir(int estado, const std::string &linea)
{
    printf("%s\n", linea.c_str());
    return estado;
}

static int decirError(int estado, const char *antes, int error)
{
    return decir(estado, std::string(antes) + " (" + strerror(error) + ")");
}

static const char *tipo(mode_t modo)
{
    if (S_ISFIFO(modo))
        return "fifo";
    if (S_ISSOCK(modo))
        return "socket";
    if (S_ISCHR(modo))
        return "character special file";
    if (S_ISBLK(modo))
        return "block special file";
    return "file of another kind";
}

// Removes the name, while it still names what was checked (VISTO).
static int borrar(const struct stat &visto)
{
    struct stat ahora;
    if (fstatat(gCarpeta, gNombre.c_str(), &ahora, AT_SYMLINK_NOFOLLOW) < 0 ||
        ahora.st_dev != visto.st_dev || ahora.st_ino != visto.st_ino)
        return decir(kDejado, "Left in place, changed since the install");
    if (unlinkat(gCarpeta, gNombre.c_str(), 0) < 0)
        return decirError(kFallo, "Could not remove", errno);
    return decir(kHecho, "Removing");
}

static int quitarArchivo(const std::string &suma, const struct stat &st)
{
    if (S_ISLNK(st.st_mode))
        return decir(kDejado, "Left in place, now a link");
    if (S_ISDIR(st.st_mode))
        return decir(kDejado, "Left in place, now a folder");
    if (!S_ISREG(st.st_mode))
        return decir(kDejado, std::string("Left in place, now not a plain file but a ") + tipo(st.st_mode));
    // Non-blocking, so a pipe put there since the look above is not waited on.
    const int fd = openat(gCarpeta, gNombre.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return decirError(kDejado, "Left in place, it cannot be read", errno);
    struct stat abierto;
    std::string ahora;
    if (fstat(fd, &abierto) < 0 || !sumar(fd, ahora)) {
        const int error = errno;
        close(fd);
        return decirError(kDejado, "Left in place, it cannot be read", error);
    }
    close(fd);
    if (!S_ISREG(abierto.st_mode) || abierto.st_ino != st.st_ino || abierto.st_dev != st.st_dev ||
        ahora != suma)
        return decir(kDejado, "Left in place, changed since the install");
    return borrar(abierto);
}

static int quitarEnlace(const std::string &destino, const struct stat &st)
{
    if (!S_ISLNK(st.st_mode))
        return decir(kDejado, "Left in place, changed since the install");
    std::string leido(static_cast<size_t>(st.st_size) + 1, '\0');
    const ssize_t n = readlinkat(gCarpeta, gNombre.c_str(), &leido[0], leido.size());
    if (n < 0 || static_cast<size_t>(n) != destino.size() || leido.compare(0, destino.size(), destino) != 0)
        return decir(kDejado, "Left in place, changed since the install");
    return borrar(st);
}

static int quitarCarpeta(const struct stat &st)
{
    if (S_ISLNK(st.st_mode))
        return decir(kDejado, "Left in place, now a link");
    if (!S_ISDIR(st.st_mode))
        return decir(kHecho, "Already gone");
    if (unlinkat(gCarpeta, gNombre.c_str(), AT_REMOVEDIR) < 0)
        return decirError(kDejado, "Left in place", errno == EEXIST ? ENOTEMPTY : errno);
    return decir(kHecho, "Removed folder");
}

static bool rutaValida(const std::string &ruta)
{
    if (ruta.size() < 2 || ruta[0] != '/')
        return false;
    const std::string conBarras = "/" + ruta + "/";
    return conBarras.find("/../") == std::string::npos && conBarras.find("/./") == std::string::npos;
}

int main(int argc, char **argv)
{
    const std::string clase = argc > 1 ? argv[1] : "";
    const bool conDato = clase == "archivo" || clase == "enlace";
    const bool forma = (conDato && argc == 4) || (clase == "carpeta" && argc == 3);
    if (!forma || !rutaValida(argv[2])) {
        fprintf(stderr, "usage: kiro-quitar archivo PATH SHA256 | enlace PATH TARGET | carpeta PATH "
                        "(PATH absolute, without '.' or '..')\n");
        return kUso;
    }
    switch (recorrer(argv[2])) {
    case Camino::kCarpeta:
        break;
    case Camino::kEnlace:
        return decir(kDejado, "Left in place, its folder is reached through a link");
    case Camino::kFalta:
        return decir(kHecho, "Already gone");
    case Camino::kCerrada:
        return decirError(kDejado, "Left in place, its folder cannot be reached", errno);
    }
    struct stat st;
    if (fstatat(gCarpeta, gNombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) < 0) {
        if (errno == ENOENT)
            return decir(kHecho, "Already gone");
        return decirError(kDejado, "Left in place, it cannot be looked at", errno);
    }
    if (clase == "archivo")
        return quitarArchivo(argv[3], st);
    if (clase == "enlace")
        return quitarEnlace(argv[3], st);
    return quitarCarpeta(st);
}
