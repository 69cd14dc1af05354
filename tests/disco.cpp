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

namespace {

std::atomic<bool> grabando{false};
std::atomic<pthread_t> hilo{};
std::vector<std::string> registro;
std::map<FILE *, std::string> nombres;  // the files opened while recording
std::string fallo;

bool esDeLaPrueba()
{
    return grabando.load() && pthread_equal(hilo.load(), pthread_self());
}

template <class F>
F real(const char *nombre)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nombre));
}

std::string nombreDe(FILE *f)
{
    const auto n = nombres.find(f);
    return n == nombres.end() ? "?" : n->second;
}

// What a descriptor is open on: "folder" for the working folder, else the file's own name.
std::string nombreDe(int fd)
{
    struct stat visto, carpeta;
    if (fstat(fd, &visto) == 0 && stat(".", &carpeta) == 0 && S_ISDIR(visto.st_mode))
        return visto.st_ino == carpeta.st_ino && visto.st_dev == carpeta.st_dev ? "folder"
                                                                                : "another folder";
    char enlace[64], ruta[PATH_MAX];
    snprintf(enlace, sizeof enlace, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(enlace, ruta, sizeof ruta - 1);
    if (n < 0)
        return "?";
    const std::string r(ruta, static_cast<size_t>(n));
    return r.substr(r.rfind('/') + 1);
}

// Logs the call; true when it is the one to fail, which is then logged so.
bool anotar(const std::string &llamada)
{
    const bool falla = !fallo.empty() && llamada.compare(0, fallo.size(), fallo) == 0;
    if (falla)
        fallo.clear();
    registro.push_back(falla ? llamada + " fails" : llamada);
    return falla;
}

}  // namespace

namespace disco {

void empezar()
{
    registro.clear();
    nombres.clear();
    fallo.clear();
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

size_t fwrite(const void *datos, size_t tam, size_t n, FILE *f)
{
    static const auto escribir = real<size_t (*)(const void *, size_t, size_t, FILE *)>("fwrite");
    if (esDeLaPrueba())
        registro.push_back("write " + std::to_string(tam * n));
    return escribir(datos, tam, n, f);
}

int fflush(FILE *f)
{
    static const auto vaciar = real<int (*)(FILE *)>("fflush");
    if (!esDeLaPrueba() || nombres.count(f) == 0)
        return vaciar(f);
    const int r = vaciar(f);
    if (anotar("flush " + nombreDe(f))) {
        errno = EIO;
        return EOF;
    }
    return r;
}

int fsync(int fd)
{
    static const auto sincronizar = real<int (*)(int)>("fsync");
    if (esDeLaPrueba() && anotar("sync " + nombreDe(fd))) {
        errno = EIO;
        return -1;
    }
    return sincronizar(fd);
}

int fclose(FILE *f)
{
    static const auto cerrar = real<int (*)(FILE *)>("fclose");
    if (esDeLaPrueba() && nombres.count(f) != 0) {
        registro.push_back("close " + nombreDe(f));
        nombres.erase(f);
    }
    return cerrar(f);
}

int rename(const char *de, const char *a)
{
    static const auto renombrar = real<int (*)(const char *, const char *)>("rename");
    if (esDeLaPrueba())
        registro.push_back(std::string("rename ") + de + " " + a);
    return renombrar(de, a);
}

int remove(const char *ruta)
{
    static const auto borrar = real<int (*)(const char *)>("remove");
    if (esDeLaPrueba())
        registro.push_back(std::string("remove ") + ruta);
    return borrar(ruta);
}

}  // extern "C"
