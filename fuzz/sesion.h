// sesion.h -- the fuzzers' session: the headless game screen with the build's font, in a scratch folder, its pauses free
#pragma once

#include "sin_ventana.h"

void abrirSesion();                  // dummy 640x480x32 screen, the font, a scratch working folder
