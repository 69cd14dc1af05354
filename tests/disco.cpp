// disco.cpp -- fakes of the C library's file calls that log the game's calls in order and can make
// one fail; defined in the test program, they take the place of the library's
#include "disco.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <map>
#include <utility>

namespace {

std::atomic<bool> grabando{false};
std::atomic<pthread_t> hilo{};
std::vector<std::string> registro;
std::map<FILE *, std::string> nombres;  // the files opened while recording
std::map<std::string, std::string> hechos;  // name mkstemp gave -> "temp", "temp2"...
std::string fallo;
std::string gatillo;
std::function<void()> accion;

bool esDeLaPrueba()
{
    return grabando.load() && pthread_equal(hilo.load(), pthread_self());
}

template <class F>
F real(const char *nombre)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nombre));
}

// A file mkstemp made by its log name, any other as it is called.
std::string nombreDe(const std::string &ruta)
{
    const auto h = hechos.find(ruta);
    return h == hechos.end() ? ruta : h->second;
}

std::string nombreDe(FILE *f)
{
    const auto n = nombres.find(f);
    return n == nombres.end() ? "?" : n->second;
}

// The name of the file a descriptor is open on, as its folder holds it.
std::string rutaDe(int fd)
{
    char enlace[64], ruta[PATH_MAX];
    snprintf(enlace, sizeof enlace, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(enlace, ruta, sizeof ruta - 1);
    if (n < 0)
        return "?";
    const std::string r(ruta, static_cast<size_t>(n));
    return r.substr(r.rfind('/') + 1);
}

// What a descriptor is open on: "folder" for the working folder, else the file's log name.
std::string nombreDe(int fd)
{
    struct stat visto, carpeta;
    if (fstat(fd, &visto) == 0 && stat(".", &carpeta) == 0 && S_ISDIR(visto.st_mode))
        return visto.st_ino == carpeta.st_ino && visto.st_dev == carpeta.st_dev ? "folder"
                                                                                : "another folder";
    return nombreDe(rutaDe(fd));
}

bool empieza(const std::string &llamada, const std::string &inicio)
{
    return !inicio.empty() && llamada.compare(0, inicio.size(), inicio) == 0;
}

// Runs what waits for this call, then logs the call; true when it is the one to fail, which is
// then logged so.
bool anotar(const std::string &llamada)
{
    if (empieza(llamada, gatillo)) {
        gatillo.clear();
        std::function<void()> hacer;
        hacer.swap(accion);
        hacer();
    }
    const bool falla = empieza(llamada, fallo);
    if (falla)
        fallo.clear();
    registro.push_back(falla ? llamada + " fails" : llamada);
    if (falla)
        errno = EIO;
    return falla;
}

}  // namespace

namespace disco {

void empezar()
{
    registro.clear();
    nombres.clear();
    hechos.clear();
    fallo.clear();
    gatillo.clear();
    accion = nullptr;
    hilo.store(pthread_self());
    grabando.store(true);
}

void parar()
{
    grabando.store(false);
}

const std::vector<std::string> &llamadas()
{
    return registro;
}

void fallar(const std::string &llamada)
{
    fallo = llamada;
}

void alLlegar(const std::string &llamada, std::function<void()> hacer)
{
    gatillo = llamada;
    accion = std::move(hacer);
}

}  // namespace disco

extern "C" {

FILE *fopen(const char *ruta, const char *modo)
{
    static const auto abrir = real<FILE *(*)(const char *, const char *)>("fopen");
    FILE *f = abrir(ruta, modo);
    if (esDeLaPrueba()) {
        registro.push_back(std::string("open ") + ruta + " " + modo + (f ? "" : " fails"));
        if (f)
            nombres[f] = ruta;
    }
    return f;
}

int mkstemp(char *plantilla)
{
    static const auto crear = real<int (*)(char *)>("mkstemp");
    if (!esDeLaPrueba())
        return crear(plantilla);
    if (anotar(std::string("create ") + plantilla))
        return -1;
    const int fd = crear(plantilla);
    if (fd != -1)
        hechos[plantilla] = hechos.empty() ? "temp" : "temp" + std::to_string(hechos.size() + 1);
    return fd;
}

FILE *fdopen(int fd, const char *modo)
{
    static const auto abrir = real<FILE *(*)(int, const char *)>("fdopen");
    if (!esDeLaPrueba())
        return abrir(fd, modo);
    const std::string nombre = nombreDe(fd);
    if (anotar("fdopen " + nombre + " " + modo))
        return nullptr;
    FILE *f = abrir(fd, modo);
    if (f)
        nombres[f] = nombre;
    return f;
}

int fchmod(int fd, mode_t modo)
{
    static const auto cambiar = real<int (*)(int, mode_t)>("fchmod");
    char octal[8];
    snprintf(octal, sizeof octal, "%o", static_cast<unsigned>(modo));
    if (esDeLaPrueba() && anotar("chmod " + nombreDe(fd) + " " + octal))
        return -1;
    return cambiar(fd, modo);
}

size_t fwrite(const void *datos, size_t tam, size_t n, FILE *f)
{
    static const auto escribir = real<size_t (*)(const void *, size_t, size_t, FILE *)>("fwrite");
    if (esDeLaPrueba() && anotar("write " + std::to_string(tam * n)))
        return 0;
    return escribir(datos, tam, n, f);
}

int fflush(FILE *f)
{
    static const auto vaciar = real<int (*)(FILE *)>("fflush");
    if (!esDeLaPrueba() || nombres.count(f) == 0)
        return vaciar(f);
    if (anotar("flush " + nombreDe(f)))
        return EOF;
    return vaciar(f);
}

int fsync(int fd)
{
    static const auto sincronizar = real<int (*)(int)>("fsync");
    if (esDeLaPrueba() && anotar("sync " + nombreDe(fd)))
        return -1;
    return sincronizar(fd);
}

int fclose(FILE *f)
{
    static const auto cerrar = real<int (*)(FILE *)>("fclose");
    if (!esDeLaPrueba() || nombres.count(f) == 0)
        return cerrar(f);
    const bool falla = anotar("close " + nombreDe(f));
    nombres.erase(f);
    const int r = cerrar(f);  // a close that fails still lets the file go
    return falla ? EOF : r;
}

// Only descriptors of files mkstemp made are logged: the folder's own is left out.
int close(int fd)
{
    static const auto cerrar = real<int (*)(int)>("close");
    if (esDeLaPrueba() && hechos.count(rutaDe(fd)) != 0 && anotar("close " + nombreDe(fd))) {
        cerrar(fd);
        return -1;
    }
    return cerrar(fd);
}

int rename(const char *de, const char *a)
{
    static const auto renombrar = real<int (*)(const char *, const char *)>("rename");
    if (esDeLaPrueba() && anotar("rename " + nombreDe(de) + " " + nombreDe(a)))
        return -1;
    return renombrar(de, a);
}

int remove(const char *ruta)
{
    static const auto borrar = real<int (*)(const char *)>("remove");
    if (esDeLaPrueba() && anotar("remove " + nombreDe(ruta)))
        return -1;
    return borrar(ruta);
}

}  // extern "C"
