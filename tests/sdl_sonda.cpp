// sdl_sonda.cpp -- tells the scripted tests which SDL 1.2 kiro runs on and what it does where implementations differ
// Usage: sdl_sonda version   prints the version of the SDL linked at run time, e.g. 1.2.15
//        sdl_sonda arranca   status 0 when SDL starts every subsystem, as the game asks, here
#include <cstdio>
#include <cstring>

#include "SDL.h"

int main(int argc, char **argv)
{
    if (argc == 2 && strcmp(argv[1], "version") == 0) {
        const SDL_version *v = SDL_Linked_Version();
        printf("%d.%d.%d\n", v->major, v->minor, v->patch);
        return 0;
    }
    if (argc == 2 && strcmp(argv[1], "arranca") == 0) {
        // The game's own mask; whether a subsystem that cannot start fails the whole start is
        // the implementation's decision.
        if (SDL_Init(SDL_INIT_EVERYTHING) == -1) {
            fprintf(stderr, "sdl_sonda: %s\n", SDL_GetError());
            return 1;
        }
        SDL_Quit();
        return 0;
    }
    fprintf(stderr, "usage: sdl_sonda version | arranca\n");
    return 2;
}
