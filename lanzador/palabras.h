// palabras.h -- the launcher's words on standard error, and its one reading of the environment
#pragma once

#include <string>

// The program's name at the start of each of its lines; each program's main defines it.
extern const char kQuien[];

constexpr int kEstadoSdl = 1;       // the game's own: SDL, the window or the mixer failed; or no display
constexpr int kEstadoPreparar = 3;  // the installed game or the player's folder is not usable

__attribute__((format(printf, 1, 2))) void decir(const char *formato, ...);
                                    // one line on standard error, however long, in one write
[[noreturn]] __attribute__((format(printf, 2, 3))) void salir(int estado, const char *formato, ...);
                                    // that line, then the end with ESTADO

bool conValor(const char *valor);  // the one rule for a variable: set when it holds a value; null
                                    // (unset) or empty is no choice of the player's
const char *puesta(const char *nombre);
                                    // the variable's value when it holds one, else null
void olvidarVacias();               // takes the empty SDL choices out of the environment, so
                                    // the game's SDL reads them as unset too
std::string citar(const std::string &valor);
                                    // the value as a player would write it at a shell prompt:
                                    // bare when plain, else in single quotes
std::string describir(const char *nombre);
                                    // "NAME=value" as citar writes it, or "NAME unset"
