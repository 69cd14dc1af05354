// quien.cpp -- the name the launcher's lines start with, in its tests
#include "palabras.h"

const char kQuien[] = "kiro";
