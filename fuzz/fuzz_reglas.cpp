// fuzz_reglas.cpp -- libFuzzer target: any bytes as maxi.pun, read, entered into and saved by the table's rules, fast, without drawing
#include <unistd.h>

#include "SDL_ttf.h"
#include "lienzo.h"
#include "reglas.h"
#include "sesion.h"

// The bytes after the 68th, which the loader ignores, give the score of the game just ended,
// little-endian, 0 when there are none.
static constexpr size_t kBytesArchivo = 68;

// The title screen is the other target's: here the game's text renders to nothing, the screen is
// one pixel, so its fills cost nothing, and the disk's sync is not waited for. These definitions
// take the place of the libraries' for the game's code.
extern "C" SDL_Surface *TTF_RenderText_Solid(TTF_Font *, const char *, SDL_Color)
{
    return nullptr;
}

extern "C" int fsync(int)
{
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    abrirSesion();
    screen = SDL_SetVideoMode(1, 1, 32, 0);
    if (screen == nullptr)
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint32_t score = 0;
    for (size_t b = 0; b < 4 && kBytesArchivo + b < size; ++b)
        score |= static_cast<uint32_t>(data[kBytesArchivo + b]) << (8 * b);
    probarTabla(data, size, static_cast<int32_t>(score));
    return 0;
}
