// test_pila.cpp -- the launcher's reading of which SDL the game will load: the real one, made-up ones, and bad files
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pila.h"

namespace {

struct Nombre {
    const char *ruta;
    int version;
};

TEST(Pila, VersionDelNombre)
{
    const Nombre casos[] = {
        {"libSDL-1.2.so.1.2.78", 78},
        {"/usr/lib/x86_64-linux-gnu/sdl12-compat/libSDL-1.2.so.1.2.60", 60},
        {"libSDL-1.2.so.0.11.4", 0},  // the classic library's
        {"libSDL-1.2.so.0", 0},
        {"libSDL-1.2.so.1.2.", 0},
        {"libSDL-1.2.so.1.2.7x", 0},
        {"libSDL-1.2.so.1.2.15", 0},  // no layer is numbered so
        {"libSDL-1.2.so.1.2.1000", 0},
        {"/a/libSDL-1.2.so.1.2.68/libSDL-1.2.so.0", 0},
    };
    for (const Nombre &c : casos)
        EXPECT_EQ(versionDelNombre(c.ruta), c.version) << c.ruta;
}

std::vector<unsigned char> bytes(const std::string &ruta)
{
    std::ifstream f(ruta, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string cacheDelSistema()
{
    const std::vector<unsigned char> b = bytes("/etc/ld.so.cache");
    return std::string(b.begin(), b.end());
}

// The SDL 1.2 this build was configured on is the one the game loads, in every stage.
TEST(Pila, LaDeEstaConstruccion)
{
    const std::string esperada = KIRO_SDL_VERSION;
    const int parche = std::atoi(esperada.substr(esperada.rfind('.') + 1).c_str());
    const Pila pila = leerPila();
    EXPECT_EQ(pila.version, parche) << describirPila(pila);
    EXPECT_EQ(pila.sdl12, parche >= 50 ? Sdl12::capa : Sdl12::clasica) << describirPila(pila);
    if (pila.sdl12 == Sdl12::capa) {
        EXPECT_NE(pila.debajo, Debajo::desconocido) << describirPila(pila);
    }
    const std::string ruta = buscarBiblioteca("libSDL-1.2.so.0", std::getenv("LD_LIBRARY_PATH"), cacheDelSistema());
    const std::vector<unsigned char> b = bytes(ruta);
    ASSERT_FALSE(b.empty()) << ruta;
#if defined(__x86_64__)
    EXPECT_EQ(versionEnlazada(b.data(), b.size()), parche) << ruta;
#endif
}

// Parts of a real library, and no library at all, give no version and no fault.
TEST(Pila, ArchivosQueNoSonBibliotecas)
{
    const std::string ruta = buscarBiblioteca("libSDL-1.2.so.0", std::getenv("LD_LIBRARY_PATH"), cacheDelSistema());
    std::vector<unsigned char> b = bytes(ruta);
    ASSERT_GT(b.size(), 4096u) << ruta;
    for (size_t largo : {size_t(0), size_t(4), size_t(64), size_t(4096), b.size() / 2})
        EXPECT_EQ(versionEnlazada(b.data(), largo), 0) << largo << " bytes of " << ruta;
    std::vector<unsigned char> otra = b;
    otra[0x12] = 183;  // an aarch64 library's machine
    EXPECT_EQ(versionEnlazada(otra.data(), otra.size()), 0);
    std::vector<unsigned char> tablas = b;
    for (size_t i = 0x20; i < 0x40; i++)
        tablas[i] = 0xff;  // its tables' places far outside the file
    EXPECT_EQ(versionEnlazada(tablas.data(), tablas.size()), 0);
    const std::string texto = "not a library at all";
    EXPECT_EQ(versionEnlazada(reinterpret_cast<const unsigned char *>(texto.data()), texto.size()), 0);
}

// A folder of made-up libraries, named as the loader asks for them, in a path holding the
// characters a player's folders may.
class PilaInventada : public testing::Test {
protected:
    std::string carpeta;

    void SetUp() override
    {
        char plantilla[] = "/tmp/kiro pila '$[1]ñ.XXXXXX";
        ASSERT_NE(mkdtemp(plantilla), nullptr);
        carpeta = plantilla;
    }
    void TearDown() override
    {
        for (const char *n : {"libSDL-1.2.so.0", "libSDL-1.2.so.1.2.78", "libSDL2-2.0.so.0", "libSDL3.so.0"})
            unlink((carpeta + "/" + n).c_str());
        rmdir(carpeta.c_str());
    }
    void escribir(const char *nombre, const std::string &contenido)
    {
        std::ofstream(carpeta + "/" + nombre, std::ios::binary) << contenido;
    }
    Pila leerCon(const std::string &ldLibraryPath)
    {
        setenv("LD_LIBRARY_PATH", ldLibraryPath.c_str(), 1);
        const Pila pila = leerPila();
        unsetenv("LD_LIBRARY_PATH");
        return pila;
    }
};

const std::string kNul(1, '\0');

TEST_F(PilaInventada, LaCapaSobreSdl3ConPipewire)
{
    escribir("libSDL-1.2.so.1.2.78", "x" + kNul + "libSDL2-2.0.so.0" + kNul);
    ASSERT_EQ(symlink("libSDL-1.2.so.1.2.78", (carpeta + "/libSDL-1.2.so.0").c_str()), 0);
    escribir("libSDL2-2.0.so.0", "x" + kNul + "libSDL3.so.0" + kNul);
    escribir("libSDL3.so.0", "x" + kNul + "pipewire" + kNul + "pulseaudio" + kNul);
    // Elements that name nothing come first, as a player's LD_LIBRARY_PATH may hold.
    const Pila pila = leerCon("/no/such/folder::" + carpeta);
    EXPECT_EQ(pila.sdl12, Sdl12::capa);
    EXPECT_EQ(pila.version, 78);
    EXPECT_EQ(pila.debajo, Debajo::sdl3);
    EXPECT_TRUE(pila.pipewire);
    EXPECT_EQ(describirPila(pila), "SDL 1.2.78 over SDL 2 over SDL 3");
}

TEST_F(PilaInventada, LaCapaSobreSdl2SinPipewire)
{
    escribir("libSDL-1.2.so.0", "libSDL2-2.0.so.0" + kNul);
    escribir("libSDL2-2.0.so.0", "x" + kNul + "pipewire-0.3" + kNul + "pulseaudio" + kNul);
    const Pila pila = leerCon(carpeta);
    EXPECT_EQ(pila.sdl12, Sdl12::capa);
    EXPECT_EQ(pila.version, 0);
    EXPECT_EQ(pila.debajo, Debajo::sdl2);
    EXPECT_FALSE(pila.pipewire);
}

TEST_F(PilaInventada, NadaQueReconocer)
{
    escribir("libSDL-1.2.so.0", "a file of another kind");
    const Pila pila = leerCon(carpeta);
    EXPECT_EQ(pila.sdl12, Sdl12::desconocida);
    EXPECT_EQ(pila.debajo, Debajo::desconocido);
    EXPECT_EQ(describirPila(pila), "an SDL 1.2 not recognised");
}

TEST_F(PilaInventada, BuscarBiblioteca)
{
    escribir("libSDL2-2.0.so.0", "");
    mkdir((carpeta + "/libSDL3.so.0").c_str(), 0700);  // a folder is no library
    const std::string cache = cacheDelSistema();
    EXPECT_EQ(buscarBiblioteca("libSDL2-2.0.so.0", ("/no/such;" + carpeta).c_str(), cache), carpeta + "/libSDL2-2.0.so.0");
    EXPECT_NE(buscarBiblioteca("libSDL3.so.0", carpeta.c_str(), cache), carpeta + "/libSDL3.so.0");
    EXPECT_EQ(buscarBiblioteca("libkiro-no-such.so.0", carpeta.c_str(), cache), "");
    // The system's C library, through the cache or the system's folders, and through either
    // when the cache is damaged.
    EXPECT_FALSE(buscarBiblioteca("libc.so.6", nullptr, cache).empty());
    for (size_t largo : {size_t(0), size_t(30), cache.size() / 3})
        EXPECT_FALSE(buscarBiblioteca("libc.so.6", nullptr, cache.substr(0, largo)).empty()) << largo;
    std::string mal = cache;
    if (mal.size() > 64)
        for (size_t i = 20; i < 24; i++)
            mal[i] = '\xff';  // far more entries than the file holds
    EXPECT_FALSE(buscarBiblioteca("libc.so.6", nullptr, mal).empty());
    rmdir((carpeta + "/libSDL3.so.0").c_str());
}

}  // namespace
