// fuzz_tabla.cpp -- libFuzzer target: any bytes as maxi.pun, read by load_puntos and shown on the title screen
#include <cstdio>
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
static constexpr int32_t kPuntuacion = 0;     // the first title screen's score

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

// True when maxi.pun holds exactly these bytes.
static bool archivoEs(const uint8_t *bytes, size_t size)
{
    FILE *f = fopen("maxi.pun", "rb");
    if (f == nullptr)
        return false;
    bool igual = true;
    for (size_t i = 0; i < size && igual; ++i)
        igual = fgetc(f) == bytes[i];
    igual = igual && fgetc(f) == EOF;
    fclose(f);
    return igual;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    abrirSesion();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *f = fopen("maxi.pun", "wb");
    if (f == nullptr || fwrite(data, 1, size, f) != size || fclose(f) != 0)
        __builtin_trap();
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

    // A fifth place below 0 lets the start-up score in: the name field gets its keys.
    const bool entra = kPuntuacion > puntosMax[kPlazas - 1];
    const bool ordenada = enOrden();
    int32_t antes[kPlazas];
    uint8_t nombresAntes[sizeof nombresMax];
    memcpy(antes, puntosMax, sizeof antes);
    memcpy(nombresAntes, nombresMax, sizeof nombresAntes);
    for (int i = 0; i < kPurgaCampo; ++i)
        pushSoltar(SDLK_SPACE);
    for (const char *c = kTeclas; *c; ++c)
        pushSoltar(*c);
    pushSoltar(SDLK_RETURN);
    puntuar(kPuntuacion);
    vaciarEventos();

    imagenTabla(tabla);
    if (!entra) {
        if (memcmp(tabla, esperado, kBytesArchivo) != 0 || !archivoEs(data, size))
            __builtin_trap();
        return 0;
    }
    // The new entry is saved. In a table that was in order it goes below every place with a
    // score as high, the places under it move down one and the old fifth is gone.
    if (!archivoEs(tabla, kBytesArchivo))
        __builtin_trap();
    if (!ordenada)
        return 0;
    int plaza = 0;
    while (plaza < kPlazas - 1 && antes[plaza] >= kPuntuacion)
        ++plaza;
    for (int k = 0; k < kPlazas; ++k) {
        const int de = k < plaza ? k : k - 1;   // where this place's entry stood before
        const int32_t puntos = k == plaza ? kPuntuacion : antes[de];
        if (puntosMax[k] != puntos)
            __builtin_trap();
        for (int r = 0; r < kFilas; ++r) {
            const uint8_t letra = k == plaza ? (r < static_cast<int>(strlen(kNombre)) ? kNombre[r] : 0)
                                             : nombresAntes[kColumnas * r + de];
            if (nombresMax[kColumnas * r + k] != letra)
                __builtin_trap();
        }
    }
    return 0;
}
