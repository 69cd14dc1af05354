// reglas.h -- the rules of the high-score table the table's fuzzers check on any bytes as maxi.pun
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the bytes as maxi.pun, reads them with load_puntos and shows the title screen for the
// score with a name typed; traps when the table read, entered or saved breaks a rule.
void probarTabla(const uint8_t *data, size_t size, int32_t score);
