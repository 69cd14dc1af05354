// pasos.cpp -- the steps of the set-up in the launchers: nothing happens at them
#include "pasos.h"

void paso(const char *) {}
