// reglas.cpp -- the rules of the high-score table the table's fuzzers check on any bytes as maxi.pun
#include "reglas.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "main.h"
#include "sesion.h"

static constexpr size_t kBytesArchivo = 68;   // five scores, then the name bytes
static constexpr size_t kBytesPuntos = 20;
static constexpr int kPlazas = 5;
static constexpr int kFilas = 8, kColumnas = 6;  // name bytes: 8 rows of 6 columns
static constexpr int kPurgaCampo = 10;        // releases the name field drops before typing
static const char kTeclas[] = "fuz";
static const char kNombre[] = "FUZ";          // letters reach the field as capitals

// The table as the file holds it: little-endian scores, then the name bytes.
static void imagenTabla(uint8_t *bytes)
{
    for (int i = 0; i < kPlazas; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<uint8_t>(static_cast<uint32_t>(puntosMax[i]) >> (8 * b));
    memcpy(bytes + kBytesPuntos, nombresMax, sizeof nombresMax);
}

static bool enOrden()
{
    for (int i = 0; i + 1 < kPlazas; ++i)
        if (puntosMax[i] < puntosMax[i + 1])
            return false;
    return true;
}

// True when maxi.pun holds exactly these bytes. Plain descriptors: the fast target spends most of
// its time in the file calls.
static bool archivoEs(const uint8_t *bytes, size_t size)
{
    const int fd = open("maxi.pun", O_RDONLY);
    if (fd == -1)
        return false;
    uint8_t trozo[256];
    size_t visto = 0;
    bool igual = true;
    ssize_t r;
    while ((r = read(fd, trozo, sizeof trozo)) > 0 && igual) {
        const size_t n = static_cast<size_t>(r);
        igual = visto + n <= size && memcmp(trozo, bytes + visto, n) == 0;
        visto += n;
    }
    close(fd);
    return igual && r == 0 && visto == size;
}

static void escribirArchivo(const uint8_t *data, size_t size)
{
    const int fd = open("maxi.pun", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd == -1 || write(fd, data, size) != static_cast<ssize_t>(size) || close(fd) != 0)
        __builtin_trap();
}

void probarTabla(const uint8_t *data, size_t size, int32_t score)
{
    escribirArchivo(data, size);
    memset(puntosMax, 0, sizeof puntosMax);
    memset(nombresMax, 0, sizeof nombresMax);

    // Read as far as the file goes, the rest left at zero, nothing after the 68th byte.
    if (load_puntos() != 0)
        __builtin_trap();
    uint8_t esperado[kBytesArchivo] = {};
    memcpy(esperado, data, size < kBytesArchivo ? size : kBytesArchivo);
    uint8_t tabla[kBytesArchivo];
    imagenTabla(tabla);
    if (memcmp(tabla, esperado, kBytesArchivo) != 0)
        __builtin_trap();

    // A score above the fifth place enters: the name field gets its keys.
    const bool entra = score > puntosMax[kPlazas - 1];
    const bool ordenada = enOrden();
    int32_t antes[kPlazas];
    uint8_t nombresAntes[sizeof nombresMax];
    memcpy(antes, puntosMax, sizeof antes);
    memcpy(nombresAntes, nombresMax, sizeof nombresAntes);
    for (int i = 0; i < kPurgaCampo; ++i)
        cola::encolar(cola::suelta(SDLK_SPACE));
    for (const char *c = kTeclas; *c; ++c)
        cola::encolar(cola::suelta(*c));
    cola::encolar(cola::suelta(SDLK_RETURN));
    puntuar(score);
    cola::vaciar();

    imagenTabla(tabla);
    if (!entra) {
        if (memcmp(tabla, esperado, kBytesArchivo) != 0 || !archivoEs(data, size))
            __builtin_trap();
        return;
    }
    // The new entry is saved. In a table that was in order it goes below every place with a
    // score as high, the places under it move down one and the old fifth is gone.
    if (!archivoEs(tabla, kBytesArchivo))
        __builtin_trap();
    if (!ordenada)
        return;
    int plaza = 0;
    while (plaza < kPlazas - 1 && antes[plaza] >= score)
        ++plaza;
    for (int k = 0; k < kPlazas; ++k) {
        const int de = k < plaza ? k : k - 1;   // where this place's entry stood before
        const int32_t puntos = k == plaza ? score : antes[de];
        if (puntosMax[k] != puntos)
            __builtin_trap();
        for (int r = 0; r < kFilas; ++r) {
            const uint8_t letra = k == plaza ? (r < static_cast<int>(strlen(kNombre)) ? kNombre[r] : 0)
                                             : nombresAntes[kColumnas * r + de];
            if (nombresMax[kColumnas * r + k] != letra)
                __builtin_trap();
        }
    }
}
