// test_presentacion.cpp -- when the launcher leaves OpenGL out of the game's presentation, and when not
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "presentacion.h"

namespace {

struct CasoHechos {
    const char *nombre;
    Hechos hechos;
    bool sinOpenGL, ventanaSinOpenGL;
};

constexpr bool kSi = true, kNo = false;

// The stacks as leerPila reads them: Debian 12's two, Debian 13's, testing's, and some not seen.
constexpr Pila kClasica = {Sdl12::clasica, 15, Debajo::desconocido, kNo};
constexpr Pila kCapa60 = {Sdl12::capa, 60, Debajo::sdl2, kSi};
constexpr Pila kCapa68 = {Sdl12::capa, 68, Debajo::sdl2, kSi};
constexpr Pila kCapa70Sdl3 = {Sdl12::capa, 70, Debajo::sdl3, kSi};  // asks for OpenGL, and has no plain window after
constexpr Pila kCapa72Sdl3 = {Sdl12::capa, 72, Debajo::sdl3, kSi};
constexpr Pila kCapa78Sdl3 = {Sdl12::capa, 78, Debajo::sdl3, kSi};
constexpr Pila kCapa78Sdl2 = {Sdl12::capa, 78, Debajo::sdl2, kSi};
constexpr Pila kCapaSinVersion = {Sdl12::capa, 0, Debajo::sdl3, kSi};
constexpr Pila kCapaSinDebajo = {Sdl12::capa, 78, Debajo::desconocido, kNo};
constexpr Pila kDesconocida = {Sdl12::desconocida, 0, Debajo::desconocido, kNo};

// renderDelJugador, aceleracionDelJugador, destino, servidorLeido, dri3, dri2, nvGlx, openGLDelJugador, pila
const CasoHechos kCasosHechos[] = {
    {"Xvfb, Xvnc or a machine without a graphics driver", {kNo, kNo, Destino::x11, kSi, kNo, kNo, kNo, kNo, kCapa60}, kSi, kNo},
    {"a Mesa driver through DRI3", {kNo, kNo, Destino::x11, kSi, kSi, kNo, kNo, kNo, kCapa60}, kNo, kNo},
    {"an older X server with DRI2 only", {kNo, kNo, Destino::x11, kSi, kNo, kSi, kNo, kNo, kCapa60}, kNo, kNo},
    {"NVIDIA's own driver", {kNo, kNo, Destino::x11, kSi, kNo, kNo, kSi, kNo, kCapa60}, kNo, kNo},
    {"every extension", {kNo, kNo, Destino::x11, kSi, kSi, kSi, kSi, kNo, kCapa78Sdl3}, kNo, kNo},
    {"the X server did not answer", {kNo, kNo, Destino::x11, kNo, kNo, kNo, kNo, kNo, kCapa78Sdl3}, kNo, kNo},
    {"the player chose a renderer", {kSi, kNo, Destino::x11, kSi, kNo, kNo, kNo, kNo, kCapa78Sdl3}, kNo, kNo},
    {"the player chose the window surface", {kNo, kSi, Destino::x11, kSi, kNo, kNo, kNo, kNo, kCapa78Sdl3}, kNo, kNo},
    {"the player chose both", {kSi, kSi, Destino::x11, kSi, kNo, kNo, kNo, kNo, kCapa78Sdl3}, kNo, kNo},
    {"Wayland", {kNo, kNo, Destino::wayland, kNo, kNo, kNo, kNo, kNo, kCapa78Sdl3}, kNo, kNo},
    {"Wayland, whatever was read of X", {kNo, kNo, Destino::wayland, kSi, kNo, kNo, kNo, kNo, kCapa78Sdl3}, kNo, kNo},
    {"another video driver", {kNo, kNo, Destino::otro, kSi, kNo, kNo, kNo, kNo, kCapa78Sdl3}, kNo, kNo},
    // Which SDL: OpenGL is made unloadable only on a layer over SDL 3 that then opens a plain window.
    {"the classic library", {kNo, kNo, Destino::x11, kSi, kNo, kNo, kNo, kNo, kClasica}, kSi, kNo},
    {"Debian 13's layer, over SDL 2", {kNo, kNo, Destino::x11, kSi, kNo, kNo, kNo, kNo, kCapa68}, kSi, kNo},
    {"testing's layer over SDL 3", {kNo, kNo, Destino::x11, kSi, kNo, kNo, kNo, kNo, kCapa78Sdl3}, kSi, kSi},
    {"the first layer that opens a plain window then", {kNo, kNo, Destino::x11, kSi, kNo, kNo, kNo, kNo, kCapa72Sdl3}, kSi, kSi},
    {"a layer that would open none", {kNo, kNo, Destino::x11, kSi, kNo, kNo, kNo, kNo, kCapa70Sdl3}, kSi, kNo},
    {"a new layer over SDL 2 itself", {kNo, kNo, Destino::x11, kSi, kNo, kNo, kNo, kNo, kCapa78Sdl2}, kSi, kNo},
    {"a layer whose version was not read", {kNo, kNo, Destino::x11, kSi, kNo, kNo, kNo, kNo, kCapaSinVersion}, kSi, kNo},
    {"a layer with nothing read under it", {kNo, kNo, Destino::x11, kSi, kNo, kNo, kNo, kNo, kCapaSinDebajo}, kSi, kNo},
    {"an SDL not recognised", {kNo, kNo, Destino::x11, kSi, kNo, kNo, kNo, kNo, kDesconocida}, kSi, kNo},
    {"the player named an OpenGL library", {kNo, kNo, Destino::x11, kSi, kNo, kNo, kNo, kSi, kCapa78Sdl3}, kSi, kNo},
    {"testing's layer with a graphics driver", {kNo, kNo, Destino::x11, kSi, kSi, kNo, kNo, kNo, kCapa78Sdl3}, kNo, kNo},
};

TEST(Presentacion, SoloDondeOpenGLNoPuedeSerMasQueSoftware)
{
    for (const CasoHechos &caso : kCasosHechos) {
        EXPECT_EQ(presentarSinOpenGL(caso.hechos), caso.sinOpenGL) << caso.nombre;
        EXPECT_EQ(ventanaSinOpenGL(caso.hechos), caso.ventanaSinOpenGL) << caso.nombre;
    }
}

struct CasoDestino {
    const char *videoDriver, *display, *waylandDisplay;
    Destino destino;
};

const CasoDestino kCasosDestino[] = {
    {nullptr, ":0", nullptr, Destino::x11},
    {nullptr, ":0", "wayland-0", Destino::x11},   // a desktop with XWayland: SDL takes X11
    {"", ":0", "wayland-0", Destino::x11},        // an empty variable is no choice
    {nullptr, nullptr, "wayland-0", Destino::wayland},
    {nullptr, "", "wayland-0", Destino::wayland},
    {"x11", ":0", nullptr, Destino::x11},
    {"X11", ":0", "wayland-0", Destino::x11},     // SDL reads the name in either case
    {"x11", nullptr, "wayland-0", Destino::otro}, // no X server to ask
    {"wayland", ":0", "wayland-0", Destino::otro},
    {"x11,wayland", ":0", "wayland-0", Destino::otro},  // a list may end elsewhere
    {"kmsdrm", ":0", nullptr, Destino::otro},
    {"dummy", ":0", nullptr, Destino::otro},
    {nullptr, nullptr, nullptr, Destino::otro},
    {nullptr, "", "", Destino::otro},
};

TEST(Presentacion, DestinoDelVideo)
{
    for (const CasoDestino &caso : kCasosDestino) {
        auto nombre = [](const char *valor) { return valor ? '"' + std::string(valor) + '"' : std::string("unset"); };
        EXPECT_EQ(videoDe(caso.videoDriver, caso.display, caso.waylandDisplay).destino, caso.destino)
            << "SDL_VIDEODRIVER " << nombre(caso.videoDriver) << ", DISPLAY " << nombre(caso.display)
            << ", WAYLAND_DISPLAY " << nombre(caso.waylandDisplay);
    }
}

// The environment itself, where no X server is asked anything or none answers.
class PresentacionEntorno : public testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("SDL_RENDER_DRIVER");
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
        unsetenv("SDL_OPENGL_LIBRARY");
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("WAYLAND_DISPLAY");
    }
};

TEST_F(PresentacionEntorno, LoDelJugadorQueda)
{
    setenv("DISPLAY", ":0", 1);
    setenv("SDL_RENDER_DRIVER", "opengles2", 1);
    EXPECT_FALSE(elegirPresentacion(kCapa78Sdl3));
    EXPECT_STREQ(std::getenv("SDL_RENDER_DRIVER"), "opengles2");
    EXPECT_EQ(std::getenv("SDL_FRAMEBUFFER_ACCELERATION"), nullptr);
    EXPECT_EQ(std::getenv("SDL_OPENGL_LIBRARY"), nullptr);
}

TEST_F(PresentacionEntorno, SinServidorNadaCambia)
{
    for (const char *display : {"", ":65000", "/no/such/socket:0"}) {
        setenv("DISPLAY", display, 1);
        EXPECT_FALSE(elegirPresentacion(kCapa78Sdl3));
        EXPECT_EQ(std::getenv("SDL_RENDER_DRIVER"), nullptr) << "DISPLAY=" << display;
        EXPECT_EQ(std::getenv("SDL_OPENGL_LIBRARY"), nullptr) << "DISPLAY=" << display;
        EXPECT_EQ(std::getenv("SDL_FRAMEBUFFER_ACCELERATION"), nullptr) << "DISPLAY=" << display;
    }
}

}  // namespace
