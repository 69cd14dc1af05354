// fuzz_nombre.cpp -- libFuzzer target: the name field fed any events and key codes, checked against the rules of typing
#include <cstring>
#include <string>

#include "main.h"
#include "sesion.h"

// Each input record: what happens (release, press, close request or mouse motion) and two bytes
// for a key symbol among those SDL delivers, the arrows, function keys and modifiers beyond the
// byte range included.
static constexpr size_t kRegistro = 3;
static constexpr int kTipos = 4;
static constexpr size_t kEventosMax = 100;  // SDL's queue holds 128
static constexpr int kPurgaCampo = 10;      // releases the field drops before typing
static constexpr int kFinales = kPurgaCampo + 1;  // Returns that end the entry whatever came before
static constexpr size_t kNombreMax = 6;
static constexpr int kCampoX = 260, kCampoY = 120;
static constexpr int kCierre = -1;  // a close request: it ends the field like Escape, and is kept through the pause

// What the field should hold: one result per release or close request, the first ten dropped,
// but a close request among them ends the entry empty.
static std::string nombreEsperado(const int *resultados, int n)
{
    for (int i = 0; i < kPurgaCampo && i < n; ++i)
        if (resultados[i] == kCierre)
            return "";
    std::string nombre;
    for (int i = kPurgaCampo; i < n; ++i) {
        const int k = resultados[i];
        if (k == SDLK_RETURN || k == SDLK_ESCAPE || k == kCierre)
            break;
        if (k == SDLK_BACKSPACE) {
            if (!nombre.empty())
                nombre.pop_back();
        } else if (k > 0 && k <= 255 && nombre.size() < kNombreMax) {
            nombre += static_cast<char>(k);
        }
    }
    return nombre;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    abrirSesion();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int resultados[kEventosMax + kFinales];
    int n = 0;
    for (size_t i = 0; i + kRegistro <= size && i / kRegistro < kEventosMax; i += kRegistro) {
        const int sym = (data[i + 1] | data[i + 2] << 8) % SDLK_LAST;
        SDL_Event e;
        switch (data[i] % kTipos) {
        case 0:
            e = cola::suelta(sym);
            resultados[n++] = sym >= SDLK_a && sym <= SDLK_z ? sym - ('a' - 'A') : sym;
            break;
        case 1:
            e = cola::pulsa(sym);
            break;
        case 2:
            e = cola::evento(SDL_QUIT);
            resultados[n++] = kCierre;
            break;
        default:
            e = cola::evento(SDL_MOUSEMOTION);
            e.motion.x = static_cast<Uint16>(sym);
            break;
        }
        cola::encolar(e);
    }
    for (int i = 0; i < kFinales; ++i) {
        cola::encolar(cola::suelta(SDLK_RETURN));
        resultados[n++] = SDLK_RETURN;
    }

    const char *nombre = inputc(kCampoX, kCampoY);
    cola::vaciar();
    if (strlen(nombre) > kNombreMax || nombreEsperado(resultados, n) != nombre)
        __builtin_trap();
    return 0;
}
