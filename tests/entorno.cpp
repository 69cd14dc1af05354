// entorno.cpp -- every test binary runs headless on SDL's dummy drivers unless told otherwise
#include <cstdlib>

namespace {

// Set before main, so that no test can reach SDL_Init first.
const bool kSinVentana = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

}  // namespace
