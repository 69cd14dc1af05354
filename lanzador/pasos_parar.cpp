// pasos_parar.cpp -- the steps of the set-up in the test build: it stops at the one KIRO_PASO names
#include "pasos.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

void paso(const char *nombre)
{
    const char *parar = getenv("KIRO_PASO");
    if (parar && strcmp(parar, nombre) == 0)
        raise(SIGSTOP);
}
