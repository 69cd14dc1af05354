// entorno.cpp -- every test binary runs headless on SDL's dummy drivers unless told otherwise
#include "sin_ventana.h"

namespace {

// Set before main, so that no test can reach SDL_Init first.
const bool kSinVentana = [] {
    controladoresFicticios(0);
    return true;
}();

}  // namespace
