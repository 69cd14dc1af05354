// pila.cpp -- reads which SDL 1.2 the game will load, its version and what lies under it, from the files alone
#include "pila.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// The libraries by the names their users ask the loader for: the game links SDL 1.2, the layer
// opens SDL 2 by name, and SDL 2's interface over SDL 3 opens SDL 3 so.
static constexpr const char *kSdl12 = "libSDL-1.2.so.0";
static constexpr const char *kSdl2 = "libSDL2-2.0.so.0";
static constexpr const char *kSdl3 = "libSDL3.so.0";
// The name of SDL's PipeWire driver, as its driver table holds it.
static const char kDriverPipewire[] = "\0pipewire";
// Every layer reports 1.2.50 or later; the classic library stopped at 1.2.15.
static constexpr int kPrimeraCapa = 50;
static constexpr size_t kMayorBiblioteca = 64u << 20;  // a library's file read at most

#if defined(__x86_64__)
// The multiarch folder name, which buscarBiblioteca puts after /lib/ and /usr/lib/ once the cache
// has given nothing.
static constexpr const char *kTriplete = "x86_64-linux-gnu";
static constexpr uint32_t kBanderasArquitectura = 0x0300;  // the cache's mark of an x86-64 library
#elif defined(__aarch64__)
static constexpr const char *kTriplete = "aarch64-linux-gnu";
static constexpr uint32_t kBanderasArquitectura = 0x0a00;
#else
static constexpr const char *kTriplete = "";
// Zero turns off the architecture test in buscarEnCache, so on other machines an entry of any
// architecture is taken.
static constexpr uint32_t kBanderasArquitectura = 0;
#endif

// A file's bytes, mapped read-only.
struct Archivo {
    const unsigned char *datos = nullptr;
    size_t largo = 0;
};

// Gives back an empty Archivo when the file cannot be opened, is not a regular file, is empty or
// is over kMayorBiblioteca; callers test datos, not an error code. The size is checked before
// mapping because mmap refuses a length of zero. What it maps stays mapped until cerrar.
static Archivo abrir(const std::string &ruta)
{
    Archivo a;
    const int fd = open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return a;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<size_t>(st.st_size) <= kMayorBiblioteca) {
        void *p = mmap(nullptr, st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            a.datos = static_cast<const unsigned char *>(p);
            a.largo = st.st_size;
        }
    }
    // The mapping outlives the descriptor, so closing it here is right on success and failure
    // alike.
    close(fd);
    return a;
}

// Emptying the struct makes a second call on it harmless, but a copy of the struct keeps the old
// pointer: only one of the copies may be closed, and the others must not be read after that.
static void cerrar(Archivo &a)
{
    if (a.datos)
        munmap(const_cast<unsigned char *>(a.datos), a.largo);
    a = Archivo();
}

static bool contiene(const Archivo &a, const void *buscado, size_t largo)
{
    return a.datos && memmem(a.datos, a.largo, buscado, largo) != nullptr;
}

static bool contieneTexto(const Archivo &a, const char *texto)
{
    // The closing NUL is part of the search, so the text must end a string in the file:
    // libSDL3.so.0 is not found in libSDL3.so.0.1. Its start is not checked, so a path ending in
    // the name matches too.
    return contiene(a, texto, std::strlen(texto) + 1);
}

static bool esArchivo(const std::string &ruta)
{
    struct stat st;
    return stat(ruta.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Little-endian fields of a file's bytes, read only where they lie inside it, byte by byte
// whatever the machine's own order.
template <typename T> static bool leer(const unsigned char *datos, size_t largo, uint64_t donde, T &valor)
{
    static_assert(std::is_integral_v<T>, "a field is a whole number");
    using Sin = std::make_unsigned_t<T>;
    // Offsets come from the file and can be any 64-bit number. Comparing donde first keeps the
    // subtraction from wrapping, where donde + sizeof(T) could overflow and pass.
    if (donde > largo || largo - donde < sizeof(T))
        return false;
    Sin v = 0;
    for (size_t i = 0; i < sizeof(T); i++)
        v = static_cast<Sin>(v | static_cast<Sin>(datos[donde + i]) << (8 * i));
    valor = static_cast<T>(v);
    return true;
}

// The loader's cache (glibc's ld.so.cache, its format since 2.32 and the older one before it):
// the first entry for NAME built for this machine, outside the glibc-hwcaps folders.
static std::string buscarEnCache(const std::string &cache, const char *nombre)
{
    static const char kVieja[] = "ld.so-1.7.0";
    static const char kNueva[] = "glibc-ld.so.cache1.1";
    constexpr size_t kCabeceraVieja = 16, kEntradaVieja = 12, kCabecera = 48, kEntrada = 24;
    constexpr uint64_t kExtensionHwcaps = 1ull << 62;
    const auto *datos = reinterpret_cast<const unsigned char *>(cache.data());
    const size_t largo = cache.size();
    uint64_t inicio = 0;
    if (cache.compare(0, sizeof kVieja - 1, kVieja) == 0) {
        uint32_t viejas;
        if (!leer(datos, largo, 12, viejas))
            return "";
        // The newer table follows the older one, at the next multiple of 8. With 3 old entries: 16
        // + 3 * 12 = 52, plus 7 is 59, rounded down to 56.
        inicio = (kCabeceraVieja + uint64_t(viejas) * kEntradaVieja + 7) & ~uint64_t(7);
    }
    uint32_t entradas;
    // The test on inicio has to come first: std::string::compare throws when its start is past the
    // end, and inicio rests on a count read from the file.
    if (inicio > largo || cache.compare(inicio, sizeof kNueva - 1, kNueva) != 0 ||
        !leer(datos, largo, inicio + 20, entradas))
        return "";
    for (uint64_t i = 0; i < entradas; i++) {
        const uint64_t e = inicio + kCabecera + i * kEntrada;
        int32_t banderas;
        uint32_t clave, valor;
        uint64_t hwcap;
        if (!leer(datos, largo, e, banderas) || !leer(datos, largo, e + 4, clave) ||
            !leer(datos, largo, e + 8, valor) || !leer(datos, largo, e + 16, hwcap))
            return "";
        // Only the second byte of the flags tells the architecture: on x86-64, flags of 0x0303
        // give 0x0300 and are kept, while flags of 0x0003 give 0 and are passed over.
        if ((hwcap & kExtensionHwcaps) || (kBanderasArquitectura && (banderas & 0xff00) != kBanderasArquitectura))
            continue;
        // Both are offsets of strings, counted from the start of the newer format and not from the
        // start of the file; the two differ when an older table comes first.
        const uint64_t k = inicio + clave, v = inicio + valor;
        if (k >= largo || v >= largo || std::strncmp(cache.c_str() + k, nombre, largo - k) != 0)
            continue;
        return std::string(cache.c_str() + v, strnlen(cache.c_str() + v, largo - v));
    }
    return "";
}

std::string buscarBiblioteca(const char *nombre, const char *ldLibraryPath, const std::string &cache)
{
    // An empty element of LD_LIBRARY_PATH names the game's own folder, which the game is not
    // started in yet: it is left out.
    const std::string lista = ldLibraryPath ? ldLibraryPath : "";
    // Both separators are accepted. For "/a::/b" the passes see "/a", then an empty element that
    // fin > i skips, then "/b"; at the last one fin is the list's size, which ends the loop.
    for (size_t i = 0; i < lista.size();) {
        const size_t fin = std::min(lista.find_first_of(":;", i), lista.size());
        if (fin > i) {
            const std::string ruta = lista.substr(i, fin - i) + "/" + nombre;
            if (esArchivo(ruta))
                return ruta;
        }
        i = fin + 1;
    }
    const std::string enCache = buscarEnCache(cache, nombre);
    // The cache can be older than the disk, so an entry whose file is gone falls through to the
    // folders below.
    if (!enCache.empty() && esArchivo(enCache))
        return enCache;
    const std::string triplete = kTriplete;
    for (const std::string &carpeta : {"/lib/" + triplete, "/usr/lib/" + triplete, std::string("/lib"), std::string("/usr/lib")}) {
        const std::string ruta = carpeta + "/" + nombre;
        if (esArchivo(ruta))
            return ruta;
    }
    return "";
}

// Where a virtual address of an ELF file lies in the file, by its loaded segments.
static bool enArchivo(const unsigned char *elf, size_t largo, uint64_t direccion, uint64_t &donde)
{
    constexpr uint32_t kCarga = 1;  // PT_LOAD
    uint64_t tabla;
    uint16_t tamano, cuantos;
    // The ELF64 header's program header table: its offset, the size of one entry and their number.
    if (!leer(elf, largo, 0x20, tabla) || !leer(elf, largo, 0x36, tamano) || !leer(elf, largo, 0x38, cuantos))
        return false;
    for (uint16_t i = 0; i < cuantos; i++) {
        const uint64_t s = tabla + uint64_t(i) * tamano;
        uint32_t tipo;
        uint64_t desplazamiento, virtual_, enDisco;
        if (!leer(elf, largo, s, tipo) || !leer(elf, largo, s + 8, desplazamiento) ||
            !leer(elf, largo, s + 16, virtual_) || !leer(elf, largo, s + 32, enDisco))
            return false;
        // The bound is the segment's size in the file, not in memory, so an address in the
        // zero-filled tail is not found. A segment at file offset 0x1000 loaded at 0x2000 turns
        // address 0x2010 into offset 0x1010.
        if (tipo == kCarga && direccion >= virtual_ && direccion - virtual_ < enDisco) {
            donde = desplazamiento + (direccion - virtual_);
            return donde < largo;
        }
    }
    return false;
}

// Where the dynamic symbol NAME's value lies, through the section headers.
static bool simbolo(const unsigned char *elf, size_t largo, const char *nombre, uint64_t &valor)
{
    constexpr uint32_t kSimbolosDinamicos = 11;  // SHT_DYNSYM
    constexpr uint64_t kSeccion = 64, kSimbolo = 24;
    uint64_t tabla;
    uint16_t cuantas;
    if (!leer(elf, largo, 0x28, tabla) || !leer(elf, largo, 0x3c, cuantas))
        return false;
    for (uint16_t i = 0; i < cuantas; i++) {
        const uint64_t s = tabla + i * kSeccion;
        uint32_t tipo, enlace;
        uint64_t desde, tamano;
        if (!leer(elf, largo, s + 4, tipo) || !leer(elf, largo, s + 40, enlace) || !leer(elf, largo, s + 24, desde) ||
            !leer(elf, largo, s + 32, tamano))
            return false;
        uint64_t textos, largoTextos;
        // The symbol section's link field is the index of the section that holds its names. That
        // string table must lie wholly inside the file, since the names below are read through a
        // plain pointer.
        if (tipo != kSimbolosDinamicos || !leer(elf, largo, tabla + enlace * kSeccion + 24, textos) ||
            !leer(elf, largo, tabla + enlace * kSeccion + 32, largoTextos) || textos > largo ||
            largo - textos < largoTextos)
            continue;
        for (uint64_t j = 0; j < tamano / kSimbolo; j++) {
            uint32_t n;
            if (!leer(elf, largo, desde + j * kSimbolo, n) || n >= largoTextos)
                break;
            const char *texto = reinterpret_cast<const char *>(elf + textos + n);
            // The length is measured within the string table first, so strcmp runs only on a name
            // as long as the one sought.
            if (strnlen(texto, largoTextos - n) == std::strlen(nombre) && std::strcmp(texto, nombre) == 0)
                return leer(elf, largo, desde + j * kSimbolo + 8, valor);
        }
    }
    return false;
}

// Works without running any of the library's code: it finds the function's address, turns it into
// a file offset, decodes the one instruction that forms the result's address, and turns that
// address into an offset in its turn. Anything unexpected on the way gives 0, and leerPila then
// tries the file's name.
int versionEnlazada(const unsigned char *elf, size_t largo)
{
    static const unsigned char kCabecera[] = {0x7f, 'E', 'L', 'F', 2, 1};  // 64-bit, little-endian
    constexpr uint16_t kX8664 = 62;
    uint16_t maquina;
    if (largo < sizeof kCabecera || std::memcmp(elf, kCabecera, sizeof kCabecera) != 0 ||
        !leer(elf, largo, 0x12, maquina) || maquina != kX8664)
        return 0;
    // SDL_Linked_Version returns the address of a constant {major, minor, patch}: the whole
    // function is `lea rax, [rip + d]; ret`, after an endbr64 where the build protects branches.
    static const unsigned char kEndbr64[] = {0xf3, 0x0f, 0x1e, 0xfa};
    static const unsigned char kLea[] = {0x48, 0x8d, 0x05};
    constexpr unsigned char kRet = 0xc3;
    uint64_t funcion, codigo;
    if (!simbolo(elf, largo, "SDL_Linked_Version", funcion) || !enArchivo(elf, largo, funcion, codigo))
        return 0;
    if (codigo + sizeof kEndbr64 <= largo && std::memcmp(elf + codigo, kEndbr64, sizeof kEndbr64) == 0) {
        // Offset and address move together: the bytes are read at codigo, while the displacement
        // below is counted from funcion.
        codigo += sizeof kEndbr64;
        funcion += sizeof kEndbr64;
    }
    int32_t d;
    unsigned char ret;
    if (codigo + sizeof kLea > largo || std::memcmp(elf + codigo, kLea, sizeof kLea) != 0 ||
        !leer(elf, largo, codigo + 3, d) || !leer(elf, largo, codigo + 7, ret) || ret != kRet)
        return 0;
    uint64_t version;
    // The displacement counts from the end of the 7-byte lea. With the function at 0x1000 and d =
    // 0x500 the constant is at 0x1507; d is signed, so it may also lie before the code.
    if (!enArchivo(elf, largo, funcion + 7 + int64_t(d), version) || largo - version < 3)
        return 0;
    const unsigned char *v = elf + version;  // major, minor, patch
    if (v[0] != 1 || v[1] != 2)
        return 0;
    return v[2];
}

int versionDelNombre(const std::string &ruta)
{
    static const char kPrefijo[] = "libSDL-1.2.so.1.2.";
    // Without a slash rfind gives npos, and adding 1 wraps it to 0, so the whole string is taken
    // as the name.
    const std::string archivo = ruta.substr(ruta.rfind('/') + 1);
    if (archivo.compare(0, sizeof kPrefijo - 1, kPrefijo) != 0)
        return 0;
    const std::string cifras = archivo.substr(sizeof kPrefijo - 1);
    if (cifras.empty() || cifras.size() > 3 || cifras.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int n = std::atoi(cifras.c_str());
    // A name ending in 1.2.68 gives 68, one ending in 1.2.15 gives 0. The limit of three digits
    // above keeps atoi within range.
    return n >= kPrimeraCapa ? n : 0;
}

static std::string leerCache()
{
    Archivo a = abrir("/etc/ld.so.cache");
    // A cache that could not be mapped has a null datos, which std::string must not be given; the
    // empty literal stands in and the result is "". The bytes are copied, so the mapping can be
    // closed at once.
    std::string c(reinterpret_cast<const char *>(a.datos ? a.datos : reinterpret_cast<const unsigned char *>("")), a.largo);
    cerrar(a);
    return c;
}

// Goes from the top of the stack down, and each library that cannot be opened ends the search with
// what is known so far. The same LD_LIBRARY_PATH and cache bytes serve all the lookups.
Pila leerPila()
{
    Pila pila = {Sdl12::desconocida, 0, Debajo::desconocido, false};
    const char *ld = std::getenv("LD_LIBRARY_PATH");
    const std::string cache = leerCache();
    const std::string ruta12 = buscarBiblioteca(kSdl12, ld, cache);
    Archivo sdl12 = abrir(ruta12);
    if (!sdl12.datos)
        return pila;
    pila.version = versionEnlazada(sdl12.datos, sdl12.largo);
    if (pila.version == 0) {
        char real[4096];
        // The loader's name is usually a link to the file with the full version. readlink writes
        // no closing NUL, hence the length n; it fails on a plain file, whose own name is then
        // used. A relative target will do, as only its last part is read.
        const ssize_t n = readlink(ruta12.c_str(), real, sizeof real - 1);
        pila.version = versionDelNombre(n > 0 ? std::string(real, n) : ruta12);
    }
    const bool abreSdl2 = contieneTexto(sdl12, kSdl2);
    cerrar(sdl12);
    // Either sign is enough: a layer whose version stayed 0 is still known by the SDL 2 name it
    // holds. With neither sign and no version, sdl12 stays desconocida.
    if (pila.version >= kPrimeraCapa || abreSdl2)
        pila.sdl12 = Sdl12::capa;
    else if (pila.version > 0)
        pila.sdl12 = Sdl12::clasica;
    if (pila.sdl12 != Sdl12::capa)
        return pila;
    Archivo sdl2 = abrir(buscarBiblioteca(kSdl2, ld, cache));
    if (!sdl2.datos)
        return pila;
    // This copy shares sdl2's mapping. Over SDL 3 the mapping is closed and sonido is replaced
    // before it is read again; otherwise closing sonido below releases it.
    Archivo sonido = sdl2;
    if (contieneTexto(sdl2, kSdl3)) {
        pila.debajo = Debajo::sdl3;
        cerrar(sdl2);
        sonido = abrir(buscarBiblioteca(kSdl3, ld, cache));
    } else {
        pila.debajo = Debajo::sdl2;
    }
    // sizeof takes in the NUL before the word and the one after it, so only the whole string
    // pipewire counts, not a library name that contains it. If SDL 3 could not be opened, the
    // answer is false.
    pila.pipewire = contiene(sonido, kDriverPipewire, sizeof kDriverPipewire);
    cerrar(sonido);
    return pila;
}

std::string describirPila(const Pila &pila)
{
    const std::string version = pila.version ? "SDL 1.2." + std::to_string(pila.version) : "SDL 1.2";
    switch (pila.sdl12) {
    case Sdl12::clasica:
        return version;
    case Sdl12::capa:
        // The last wording is for a layer whose SDL 2 file was not found or could not be opened.
        return version + (pila.debajo == Debajo::sdl3 ? " over SDL 2 over SDL 3"
                          : pila.debajo == Debajo::sdl2 ? " over SDL 2" : " over SDL 2 or 3");
    case Sdl12::desconocida:
        break;
    }
    return "an SDL 1.2 not recognised";
}
