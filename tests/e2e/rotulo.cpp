// rotulo.cpp -- renders one line of TrueType text as the game does, on cyan, into a BMP file
#include <cstdio>
#include <cstdlib>

#include "SDL.h"
#include "SDL_ttf.h"

// The journeys compare the screen with this picture, cyan meaning "whatever is beneath".
static constexpr Uint8 kKeyRed = 0, kKeyGreen = 255, kKeyBlue = 255;
static constexpr int kDepth = 24;

int main(int argc, char **argv)
{
    if (argc != 8) {
        fprintf(stderr, "usage: rotulo FONT SIZE RED GREEN BLUE TEXT OUT.bmp\n");
        return 2;
    }
    if (TTF_Init() == -1) {
        fprintf(stderr, "rotulo: %s\n", TTF_GetError());
        return 1;
    }
    TTF_Font *font = TTF_OpenFont(argv[1], atoi(argv[2]));
    if (font == nullptr) {
        fprintf(stderr, "rotulo: %s\n", TTF_GetError());
        return 1;
    }
    const SDL_Color colour = {static_cast<Uint8>(atoi(argv[3])), static_cast<Uint8>(atoi(argv[4])),
                              static_cast<Uint8>(atoi(argv[5])), 0};
    SDL_Surface *text = TTF_RenderText_Solid(font, argv[6], colour);
    int status = 1;
    if (text != nullptr) {
        SDL_Surface *picture = SDL_CreateRGBSurface(SDL_SWSURFACE, text->w, text->h, kDepth,
                                                    0xFF0000, 0x00FF00, 0x0000FF, 0);
        SDL_FillRect(picture, nullptr, SDL_MapRGB(picture->format, kKeyRed, kKeyGreen, kKeyBlue));
        SDL_BlitSurface(text, nullptr, picture, nullptr);
        status = SDL_SaveBMP(picture, argv[7]) == 0 ? 0 : 1;
        SDL_FreeSurface(picture);
        SDL_FreeSurface(text);
    } else {
        fprintf(stderr, "rotulo: nothing to draw for \"%s\"\n", argv[6]);
    }
    TTF_CloseFont(font);
    TTF_Quit();
    return status;
}
