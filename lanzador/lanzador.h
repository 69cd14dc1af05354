// lanzador.h -- what the launcher's pure parts promise, for its own tests
#pragma once

#include <string>

// The value as a player would write it at a shell prompt: bare when plain, else in single quotes.
std::string citar(const std::string &valor);

// "NAME=value" as citar writes it, or "NAME unset".
std::string describir(const char *nombre);

// An X display named as DISPLAY names it: the host ("" or "unix" for this machine's socket) and
// the display's number; false when DISPLAY is not of that form.
bool leerPantallaX(const std::string &display, std::string &host, int &numero);
