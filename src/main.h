// main.h -- the game: world, playfield drawing, keyboard, text and high scores
#pragma once

#include <cstdint>

#include "SDL.h"
#include "SDL_mixer.h"

constexpr int kDisparos = 5;    // shot slots
constexpr int kEnemigos = 14;   // enemies in a wave

struct Disparo {
    int32_t x;       // left edge of the shot sprite; with y, its hit point
    int32_t y;       // top edge
    uint8_t activo;  // 1 in flight, 0 free
    int32_t ix;      // step added to x at every draw
};

struct Enemigo {
    int32_t x, y;    // top-left corner of the 24x24 sprite
    int32_t vel;     // leftward step per world step, always positive
    int32_t iy;      // vertical step per world step
    int32_t estado;  // 0 gone, 1 flying, 9 and 10 the two explosion frames still to draw
    int32_t tipo;    // kind 1, 2 or 3; kind 3 bounces
    int32_t tam;     // 16, read by nothing
};

// The world
extern int32_t naveX, naveY;    // ship's top-left corner
extern int32_t naveIX, naveIY;  // ship velocity per world step: -5, 0 or 5
extern uint8_t naveE;           // ship animation frame, flipped by every draw
extern Disparo disparo[kDisparos];
extern Enemigo enemigo[kEnemigos];
extern int32_t Puntos;          // score
extern int32_t vidas;           // lives left
extern int32_t nivel;           // level, added to the speed of a new wave
extern int32_t navesVuelo;      // enemies whose estado is not 0, counted every world step
extern uint32_t tiempoX;        // tick count after which the next world step is due

extern SDL_Event event;         // the one event record every poll fills
extern const char titulo[];     // title line printed in the farewell, ends with a newline

// Sound effects, loaded at start-up; a chunk that failed to load is null and stays silent.
extern Mix_Chunk *acomer4, *adisparo, *amuerte, *avolver, *aover, *ainit, *abeep;

// High-score table: five places best first plus the exchange slot of the sorting pass
extern int32_t puntosMax[6];
extern uint8_t nombresMax[48];  // 8 rows of 6 columns: byte 6*r+k is character r of name k

void Inicializar();   // ship to its start, shots freed, a new wave of 14; 28 calls of rand()
void disparoGo();     // firing sound, and a shot at the ship's nose in the first free slot
int colisionDis();    // shots against flying enemies: hits explode and score; returns 0
bool colisionNave();  // true when a flying enemy touches the ship; that one explodes
void moverEnemigos(); // moves every enemy not gone; off-screen ones re-enter at the right
bool pasoVencido(uint32_t ahora);  // the next world step is due at tick count ahora
bool pasoMundo();     // one world step; true when it ended the game

void imprixxx(int sx, int sy, int dx, int dy, int w, int h);  // one sheet cell onto the screen
void printNave();     // flips the ship's frame and draws it
void printDisparos(); // moves and draws the shots, retiring those past the right edge
void printEnemigos(); // draws the enemies and advances explosions one frame
void printPanta();    // one whole frame with the status line, presented
void Repaint();       // the same as printPanta
void cuentaAtras();   // five-second countdown over the playfield, one beep a second
void animarMuerte();  // the ship's destruction, 4.4 seconds

int inkeyM();         // after 100 ms: first key released (a-z as capitals), 27 for close, or 0
int waitQuit();       // waits for a fresh key: 1 for Escape or close, 0 for any other
char *inputc(int x, int y);  // the name field at (x, y); the text stays until the next call
void printc(int x, int y, const char *text);  // TrueType text in ColorDefault
void printn(int x, int y, long n);            // a number, its low 32 bits, in TrueType
void impri(int x, int y, char ch);            // one character in TrueType; 0 draws nothing

int load_puntos();          // reads the table: 0 when the file opened, 2 when not
void puntuar(long score);   // enters a qualifying score, saves, draws the title screen
