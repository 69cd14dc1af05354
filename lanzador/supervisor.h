// supervisor.h -- the game as the launcher's child: the end signals, its output passed on, its end
#pragma once

#include <time.h>

#include <functional>
#include <string>

// What the game wrote, as it went on: kept in part to see how the game ended.
struct Salida {
    std::string inicio;     // the first bytes of this run
    std::string cola;       // its last bytes
    std::string pendiente;  // not yet written on
    bool cerrada = false;   // standard output is gone: the rest is dropped
    timespec hasta = {};    // once the game has ended, what is unwritten by then is dropped
};

void vigilar();                  // opens /dev/null on closed standard streams, and reads the four
                                 // end signals not ignored at start, with the game's end, from
                                 // here on; SIGPIPE is ignored
bool esperar(int fd, short eventos, int ms);
                                 // waits at most MS for EVENTOS on FD, true when they came; an
                                 // end signal meanwhile ends the launcher at once by it
bool aTiempo(std::function<void()> trabajo, int ms);
                                 // runs TRABAJO, which may block in a library, on a thread of its
                                 // own and waits for it as esperar does; false when MS ran out,
                                 // and TRABAJO is left to end alone with what it holds
int jugar(int carpeta, const std::string &juego, Salida &salida);
                                 // runs the game in CARPETA, its output passed on, to its end:
                                 // its status, 128+n for signal n; a signal that came before
                                 // the start ends the launcher instead; a signal that comes is
                                 // passed on, and the game killed 2 s after the first
void vaciar(Salida &salida);     // writes on what is still unwritten, until 2 s after the game's end
void terminarLinea(const Salida &salida, bool enLaSalida);
                                 // ends the game's unfinished line, on standard output or, when
                                 // both go to one place, on standard error
void acabarSiHuboSenal();        // ends the launcher by the end signal that came, if one did
bool huboSenal();                // an end signal came
bool ventanaAbierta(const Salida &salida);  // the game's first line says its window opened
bool mezcladorFallo(const Salida &salida);  // the game's last words say its sound mixer failed
