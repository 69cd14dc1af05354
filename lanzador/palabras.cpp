// palabras.cpp -- the launcher's lines on standard error and its reading of the environment
#include "palabras.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

static void decirV(const char *formato, va_list args)
{
    va_list copia;
    va_copy(copia, args);
    const int largo = vsnprintf(nullptr, 0, formato, copia);
    va_end(copia);
    std::string linea = std::string(kQuien) + ": ";
    if (largo > 0) {
        std::vector<char> texto(static_cast<size_t>(largo) + 1);
        vsnprintf(texto.data(), texto.size(), formato, args);
        linea.append(texto.data(), static_cast<size_t>(largo));
    }
    linea += '\n';
    if (write(STDERR_FILENO, linea.data(), linea.size()) < 0) {
        // A closed or full standard error is no reason to stop.
    }
}

void decir(const char *formato, ...)
{
    va_list args;
    va_start(args, formato);
    decirV(formato, args);
    va_end(args);
}

void salir(int estado, const char *formato, ...)
{
    va_list args;
    va_start(args, formato);
    decirV(formato, args);
    va_end(args);
    exit(estado);
}

bool conValor(const char *valor)
{
    return valor != nullptr && *valor != '\0';
}

const char *puesta(const char *nombre)
{
    const char *v = getenv(nombre);
    return conValor(v) ? v : nullptr;
}

// The SDL settings the launcher reads as the player's choice, or sets itself. An empty one is no
// choice; the classic SDL 1.2 would take an empty driver's name for one it has not.
static const char *const kEleccionesSdl[] = {"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION",
                                             "SDL_OPENGL_LIBRARY", "SDL_VIDEO_GL_DRIVER", "SDL_AUDIODRIVER"};

void olvidarVacias()
{
    for (const char *nombre : kEleccionesSdl)
        if (getenv(nombre) && !puesta(nombre))
            unsetenv(nombre);
}

std::string citar(const std::string &valor)
{
    static const char kLlano[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:,+=@%-";
    if (!valor.empty() && valor.find_first_not_of(kLlano) == std::string::npos)
        return valor;
    std::string c = "'";
    for (char ch : valor)
        c += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return c + "'";
}

std::string describir(const char *nombre)
{
    const char *v = getenv(nombre);
    return v ? std::string(nombre) + "=" + citar(v) : std::string(nombre) + " unset";
}
