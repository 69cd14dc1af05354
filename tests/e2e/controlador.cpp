// controlador.cpp -- tells the Wayland journey which video driver SDL 1.2 starts here, as it would for the game
// Prints SDL's own name for it (x11, wayland...); with SDL's error and status 1 when none starts.
#include <cstdio>

#include "SDL.h"

static constexpr int kNameSize = 64;

int main()
{
    if (SDL_Init(SDL_INIT_VIDEO) == -1) {
        fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    char name[kNameSize];
    const char *driver = SDL_VideoDriverName(name, sizeof name);
    puts(driver != NULL ? driver : "");
    SDL_Quit();
    return 0;
}
