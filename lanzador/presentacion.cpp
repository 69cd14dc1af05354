// presentacion.cpp -- leaves OpenGL out of the frame's way to the screen where it could only be software
#include "presentacion.h"

#include "palabras.h"
#include "supervisor.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>

// SDL 1.2 on SDL 2 or 3 shows every frame through OpenGL. Where Mesa can only draw that in
// software, SDL's own software renderer on a plain window surface shows the same window for a
// fifth of the processor and memory; the classic SDL 1.2 reads neither variable.
static constexpr const char *kRenderDriver = "SDL_RENDER_DRIVER";
static constexpr const char *kFramebufferAcceleration = "SDL_FRAMEBUFFER_ACCELERATION";
static constexpr const char *kSoftwareRenderer = "software";  // the one renderer that always opens
static constexpr const char *kNoAcceleration = "0";

// SDL 1.2.70 and later ask SDL for an OpenGL window whenever its first renderer is OpenGL, as
// SDL 3's always is on Linux, whatever renderer is then used: Mesa is loaded for the window
// alone, 75 MiB and a thread per processor. Where OpenGL cannot be loaded, the layer opens a
// plain window instead, from 1.2.72 on (1.2.70 ends without one). SDL 2 and SDL 3 both read
// the library's name from SDL_OPENGL_LIBRARY; SDL 2 also from SDL_VIDEO_GL_DRIVER.
const char *const kBibliotecaOpenGL = "SDL_OPENGL_LIBRARY";
static constexpr const char *kBibliotecaOpenGLSdl2 = "SDL_VIDEO_GL_DRIVER";
static constexpr const char *kNingunaBiblioteca = "/dev/null/no-opengl";  // under a file: never loaded
static constexpr int kCapaQueReintenta = 72;

// Mesa reaches a graphics driver through DRI3 or DRI2 only, NVIDIA's own library through NV-GLX.
// Without all three the X server leaves OpenGL to Mesa's software drawing. The sign is one-way:
// DRI3 offered does not prove a graphics driver, and then nothing is changed.
static constexpr const char *kExtensionDri3 = "DRI3";
static constexpr const char *kExtensionDri2 = "DRI2";
static constexpr const char *kExtensionNvGlx = "NV-GLX";

// A stopped X server, or a forwarding that never answers, would hold xcb for ever.
static constexpr int kEsperaXMs = 2000;

bool presentarSinOpenGL(const Hechos &hechos)
{
    if (hechos.renderDelJugador || hechos.aceleracionDelJugador)
        return false;
    // On Wayland SDL 2 and 3 have no window surface of their own: the settings change nothing.
    if (hechos.destino != Destino::x11 || !hechos.servidorLeido)
        return false;
    return !hechos.dri3 && !hechos.dri2 && !hechos.nvGlx;
}

bool ventanaSinOpenGL(const Hechos &hechos)
{
    return presentarSinOpenGL(hechos) && !hechos.openGLDelJugador && hechos.pila.sdl12 == Sdl12::capa &&
           hechos.pila.version >= kCapaQueReintenta && hechos.pila.debajo == Debajo::sdl3;
}

// Asks the X server in DISPLAY for the three extensions; false on any failure.
static bool leerExtensiones(Hechos &hechos)
{
    xcb_connection_t *conexion = xcb_connect(nullptr, nullptr);
    const char *nombres[] = {kExtensionDri3, kExtensionDri2, kExtensionNvGlx};
    bool *presentes[] = {&hechos.dri3, &hechos.dri2, &hechos.nvGlx};
    constexpr int kExtensiones = sizeof nombres / sizeof nombres[0];
    bool leido = xcb_connection_has_error(conexion) == 0;
    if (leido) {
        xcb_query_extension_cookie_t preguntas[kExtensiones];
        for (int i = 0; i < kExtensiones; i++)
            preguntas[i] = xcb_query_extension(conexion, std::strlen(nombres[i]), nombres[i]);
        for (int i = 0; i < kExtensiones; i++) {
            xcb_query_extension_reply_t *respuesta = xcb_query_extension_reply(conexion, preguntas[i], nullptr);
            if (respuesta == nullptr)
                leido = false;
            else
                *presentes[i] = respuesta->present != 0;
            std::free(respuesta);
        }
    }
    xcb_disconnect(conexion);
    return leido;
}

// xcb waits on the server without a bound: it asks on a thread of its own.
static bool leerExtensionesATiempo(Hechos &hechos)
{
    auto leidos = std::make_shared<Hechos>(hechos);
    auto leido = std::make_shared<bool>(false);
    if (!aTiempo([leidos, leido] { *leido = leerExtensiones(*leidos); }, kEsperaXMs) || !*leido)
        return false;
    hechos = *leidos;
    return true;
}

Hechos leerHechos(const Pila &pila)
{
    Hechos hechos = {};
    hechos.pila = pila;
    hechos.openGLDelJugador = puesta(kBibliotecaOpenGL) != nullptr || puesta(kBibliotecaOpenGLSdl2) != nullptr;
    hechos.renderDelJugador = puesta(kRenderDriver) != nullptr;
    hechos.aceleracionDelJugador = puesta(kFramebufferAcceleration) != nullptr;
    hechos.destino = videoDelEntorno().destino;
    if (!hechos.renderDelJugador && !hechos.aceleracionDelJugador && hechos.destino == Destino::x11)
        hechos.servidorLeido = leerExtensionesATiempo(hechos);
    return hechos;
}

bool elegirPresentacion(const Pila &pila)
{
    const Hechos hechos = leerHechos(pila);
    if (!presentarSinOpenGL(hechos))
        return false;
    // None holds a value of the player's: an empty one is replaced.
    setenv(kRenderDriver, kSoftwareRenderer, 1);
    setenv(kFramebufferAcceleration, kNoAcceleration, 1);
    if (!ventanaSinOpenGL(hechos))
        return false;
    setenv(kBibliotecaOpenGL, kNingunaBiblioteca, 1);
    return true;
}
