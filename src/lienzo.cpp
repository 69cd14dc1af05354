// lienzo.cpp -- SDL start-up, blits and software drawing
#include "lienzo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "SDL_image.h"
#include "SDL_mixer.h"

static constexpr Uint32 kSubsystems = 0xFFFF;          // every SDL subsystem
static constexpr Uint32 kVentana = 0;                  // video mode flags: a software window
static constexpr int kMixFrequency = 22050;
static constexpr Uint16 kMixFormat = 0x8010;           // signed 16-bit little-endian
static constexpr int kMixChannels = 2;
static constexpr int kMixChunk = 4096;
static constexpr int kFontSize = 20;
static constexpr Uint8 kKeyRed = 0, kKeyGreen = 255, kKeyBlue = 255;  // the cyan colour key

int init(int width, int height)
{
    SCREEN_WIDTH = width;
    SCREEN_HEIGHT = height;
    if (SDL_Init(kSubsystems) == -1)
        return 0;
    screen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP, kVentana);
    if (screen == NULL)
        return 0;
    // The game never reads the mouse, and during its pauses nothing drains the queue: pointer
    // motion would fill SDL's 128 places and the keys pressed meanwhile would be dropped.
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    // The launcher reads this line as the sign that the window opened.
    printf("Profundidad bit=%d  byte=%d\n", screen->format->BitsPerPixel,
           screen->format->BytesPerPixel);
    if (TTF_Init() == -1) {
        printf("TTF_Init: %s\n", SDL_GetError());
        return 0;
    }
    if (Mix_OpenAudio(kMixFrequency, kMixFormat, kMixChannels, kMixChunk) == -1) {
        // The launcher reads this last line, left open, as a mixer that failed.
        printf("Error SDL Mixer_Init:");
        return 0;
    }
    return 1;
}

SDL_Surface *load_image(const char *file)
{
    SDL_Surface *loaded = IMG_Load(file);
    if (loaded == NULL) {
        printf("Error al cargar %s\n", file);
        return NULL;
    }
    SDL_Surface *converted = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    if (converted != NULL)
        SDL_SetColorKey(converted, SDL_SRCCOLORKEY,
                        SDL_MapRGB(converted->format, kKeyRed, kKeyGreen, kKeyBlue));
    return converted;
}

int load_files(const char *backgroundFile, const char *sheetFile, const char *fontFile)
{
    if (backgroundFile != NULL) {
        background = load_image(backgroundFile);
        if (background == NULL)
            return 0;
    }
    if (sheetFile != NULL) {
        dots = load_image(sheetFile);
        if (dots == NULL)
            return 0;
    }
    if (fontFile != NULL) {
        font = TTF_OpenFont(fontFile, kFontSize);
        if (font == NULL) {
            puts("Error cargando Font");
            return 0;
        }
    }
    return 1;
}

void clean_up()
{
    SDL_FreeSurface(background);
    SDL_FreeSurface(dots);
    SDL_Quit();
}

void refresco()
{
    SDL_Flip(screen);
}

void cls(int red, int green, int blue)
{
    SDL_FillRect(screen, NULL,
                 SDL_MapRGB(screen->format, static_cast<Uint8>(red), static_cast<Uint8>(green),
                            static_cast<Uint8>(blue)));
}

// The flags of the last video mode SDL set for us.
static Uint32 modoBueno = kVentana;

// SDL may free the old screen before a new mode fails, so a failure never leaves it in use: the
// mode that last worked is asked for once more, and without that the game cannot go on.
static void setMode(Uint32 flags)
{
    SDL_Surface *mode = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP, flags);
    if (mode == NULL) {
        flags = modoBueno;
        mode = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP, flags);
    }
    if (mode == NULL) {
        // SDL's error text does not outlive SDL_Quit everywhere.
        static char error[1024];
        snprintf(error, sizeof error, "%s", SDL_GetError());
        clean_up();
        puts(error);
        exit(1);
    }
    screen = mode;
    modoBueno = flags;
}

void screenFull(char on)
{
#ifdef LIENZO_WM_TOGGLE
    // The game toggles the window it has; leaving full screen sets the windowed mode anew.
    if (on)
        SDL_WM_ToggleFullScreen(screen);
    else
        setMode(kVentana);
#else
    constexpr Uint32 kFullScreenFlag = 0x80000000;  // SDL_FULLSCREEN
    setMode(on ? kFullScreenFlag : kVentana);
#endif
}

// Only the position of the destination counts; the blit reads nothing else from it.
static SDL_Rect destination(int x, int y)
{
    SDL_Rect offset;
    offset.x = static_cast<Sint16>(x);
    offset.y = static_cast<Sint16>(y);
    offset.w = 0;
    offset.h = 0;
    return offset;
}

void apply_surface(int x, int y, SDL_Surface *source, SDL_Surface *dest)
{
    SDL_Rect offset = destination(x, y);
    SDL_UpperBlit(source, NULL, dest, &offset);
}

void apply_surfaceB(int x, int y, SDL_Surface *source, SDL_Surface *dest, SDL_Rect *clip)
{
    SDL_Rect offset = destination(x, y);
    SDL_UpperBlit(source, clip, dest, &offset);
}

void setcolor(unsigned char red, unsigned char green, unsigned char blue)
{
    ColorDefault.r = red;
    ColorDefault.g = green;
    ColorDefault.b = blue;
}

void plot(int x, int y)
{
    putpixel(x, y, ColorDefault);
}

void putpixel(int x, int y, SDL_Color color)
{
    if (x < 0 || y < 0 || x >= screen->w || y >= screen->h)
        return;
    const Uint32 value = SDL_MapRGB(screen->format, color.r, color.g, color.b);
    const int bytes = screen->format->BytesPerPixel;
    if (bytes < 1 || bytes > 4)
        return;
    Uint8 *target = static_cast<Uint8 *>(screen->pixels) + y * screen->pitch + x * bytes;
    for (int i = 0; i < bytes; ++i)
        target[i] = static_cast<Uint8>(value >> (8 * i));
}

// The span between a and b in order, cut to 0..last; empty when it lies wholly outside.
static void tramo(int a, int b, int last, int &desde, int &hasta)
{
    desde = std::max(std::min(a, b), 0);
    hasta = std::min(std::max(a, b), last);
}

void line(int x1, int y1, int x2, int y2)
{
    const int w = screen->w;
    const int h = screen->h;
    int desde, hasta;
    if (x1 == x2) {
        tramo(y1, y2, h - 1, desde, hasta);
        for (int y = desde; y <= hasta; ++y)
            plot(x1, y);
        return;
    }
    if (y1 == y2) {
        tramo(x1, x2, w - 1, desde, hasta);
        for (int x = desde; x <= hasta; ++x)
            plot(x, y1);
        return;
    }
    // Every sloped line is traced downwards, so a line and its reverse give the same pixels.
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int step = x2 > x1 ? 1 : -1;
    const Uint16 dx = static_cast<Uint16>(std::abs(x2 - x1));
    const Uint16 dy = static_cast<Uint16>(y2 - y1);
    // The error starts at 0, not half the major delta: the minor axis moves late.
    Uint16 err = 0;
    int x = x1;
    int y = y1;
    plot(x, y);
    if (dx > dy) {
        for (Uint16 i = 0; i < dx; ++i) {
            x += step;
            err = static_cast<Uint16>(err + dy);
            if (err >= dx) {
                err = static_cast<Uint16>(err - dx);
                ++y;
            }
            plot(x, y);
        }
    } else {
        for (Uint16 i = 0; i < dy; ++i) {
            ++y;
            err = static_cast<Uint16>(err + dx);
            if (err >= dy) {
                err = static_cast<Uint16>(err - dy);
                x += step;
            }
            plot(x, y);
        }
    }
}

void box(int x1, int y1, int x2, int y2)
{
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::max(x2, 0);
    y2 = std::max(y2, 0);
    line(x1, y1, x2, y1);
    line(x2, y1, x2, y2);
    line(x2, y2, x1, y2);
    line(x1, y2, x1, y1);
}

void bar(int x1, int y1, int x2, int y2)
{
    const int w = screen->w;
    const int h = screen->h;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    x1 = std::max(x1, 0);
    x2 = std::max(x2, 0);
    y1 = std::max(y1, 0);
    y2 = std::max(y2, 0);
    x1 = std::min(x1, w - 1);
    x2 = std::min(x2, w - 1);
    y1 = std::min(y1, h - 1);
    y2 = std::min(y2, h - 1);
    for (int y = y1; y < y2; ++y)
        line(x1, y, x2, y);
}
