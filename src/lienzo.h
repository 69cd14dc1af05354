// lienzo.h -- SDL start-up, blits and software drawing
#pragma once

#include <cstdint>

#include "SDL.h"
#include "SDL_ttf.h"

// The globals the graphics layer works on; the game defines them.
extern SDL_Surface *screen;      // the display surface; screenFull may replace it
extern SDL_Surface *background;  // background picture, colour-keyed, set by load_files
extern SDL_Surface *dots;        // sprite sheet with the glyph grid, colour-keyed, set by load_files
extern TTF_Font *font;           // TrueType font at point size 20, set by load_files, never closed
extern SDL_Color ColorDefault;   // current drawing and text colour; the fourth byte stays 0
extern int32_t SCREEN_WIDTH;     // video mode width, set by init
extern int32_t SCREEN_HEIGHT;    // video mode height, set by init
extern int32_t SCREEN_BPP;       // bits per pixel asked of the video mode, 32

int init(int width, int height);  // SDL, window (pointer motion kept out of the queue),
                                  // TrueType and mixer up: 1, else 0
int load_files(const char *backgroundFile, const char *sheetFile, const char *fontFile);
                                  // null names are skipped; 1 on success, 0 at the first failure
SDL_Surface *load_image(const char *file);  // display-format copy with the cyan key, or null
void clean_up();                  // frees the two pictures and shuts SDL down
void refresco();                  // presents the screen surface
void cls(int red, int green, int blue);  // fills the whole screen with one colour
void screenFull(char on);         // full screen (non-zero) or window (0); screen may change;
                                  // with no mode at all, SDL's error and exit status 1
void apply_surface(int x, int y, SDL_Surface *source, SDL_Surface *destination);
                                  // blits the whole source with its corner at (x, y)
void apply_surfaceB(int x, int y, SDL_Surface *source, SDL_Surface *destination, SDL_Rect *clip);
                                  // blits the clip rectangle of source with its corner at (x, y)

void setcolor(unsigned char red, unsigned char green, unsigned char blue);  // sets ColorDefault
void plot(int x, int y);                     // one pixel in the current colour
void putpixel(int x, int y, SDL_Color color);  // one pixel; off the surface it is skipped
void line(int x1, int y1, int x2, int y2);   // both ends included, traced downwards
void box(int x1, int y1, int x2, int y2);    // rectangle outline
void bar(int x1, int y1, int x2, int y2);    // filled rectangle, clamped; row y2 left out
