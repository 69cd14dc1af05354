// fuzz_tabla.cpp -- libFuzzer target: any bytes as maxi.pun, read by load_puntos and shown on the whole title screen
#include "reglas.h"
#include "sesion.h"

static constexpr int32_t kPuntuacion = 0;  // the first title screen's score

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    abrirSesion();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    probarTabla(data, size, kPuntuacion);
    return 0;
}
