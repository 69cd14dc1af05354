// pila.h -- which SDL 1.2 the game will load and what lies under it, read from the libraries' files without loading them
#pragma once

#include <cstddef>
#include <string>

// The SDL 1.2 the game's loader finds.
enum class Sdl12 { desconocida, clasica, capa };
// Under the layer: SDL 2 itself, or SDL 2's interface over SDL 3.
enum class Debajo { desconocido, sdl2, sdl3 };

struct Pila {
    Sdl12 sdl12;
    int version;    // SDL 1.2's patch level as SDL_Linked_Version gives it (15, 60, 68, 78...); 0 unread
    Debajo debajo;
    bool pipewire;  // the SDL that plays the sound has PipeWire's own driver
};

std::string buscarBiblioteca(const char *nombre, const char *ldLibraryPath, const std::string &cache);
                                 // the file the dynamic loader would give a program without a run
                                 // path for NAME: LD_LIBRARY_PATH, then the loader's cache (its
                                 // bytes), then the system's folders; "" when none is there
int versionEnlazada(const unsigned char *elf, size_t largo);
                                 // the patch level SDL_Linked_Version returns, read from an x86-64
                                 // library's bytes; 0 when it cannot be read so
int versionDelNombre(const std::string &ruta);
                                 // the layer's patch level from its file's name (libSDL-1.2.so.1.2.N),
                                 // 0 for any other name
Pila leerPila();                 // the stack the game will load with this environment; whatever
                                 // cannot be read stays unknown
std::string describirPila(const Pila &pila);
                                 // a few words for the player, e.g. "SDL 1.2.78 over SDL 2 over SDL 3"
