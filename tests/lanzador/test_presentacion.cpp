// test_presentacion.cpp -- when the launcher leaves OpenGL out of the game's presentation, and when not
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "presentacion.h"

namespace {

struct CasoHechos {
    const char *nombre;
    Hechos hechos;
    bool sinOpenGL;
};

constexpr bool kSi = true, kNo = false;

// renderDelJugador, aceleracionDelJugador, destino, servidorLeido, dri3, dri2, nvGlx
const CasoHechos kCasosHechos[] = {
    {"Xvfb, Xvnc or a machine without a graphics driver", {kNo, kNo, Destino::x11, kSi, kNo, kNo, kNo}, kSi},
    {"a Mesa driver through DRI3", {kNo, kNo, Destino::x11, kSi, kSi, kNo, kNo}, kNo},
    {"an older X server with DRI2 only", {kNo, kNo, Destino::x11, kSi, kNo, kSi, kNo}, kNo},
    {"NVIDIA's own driver", {kNo, kNo, Destino::x11, kSi, kNo, kNo, kSi}, kNo},
    {"every extension", {kNo, kNo, Destino::x11, kSi, kSi, kSi, kSi}, kNo},
    {"the X server did not answer", {kNo, kNo, Destino::x11, kNo, kNo, kNo, kNo}, kNo},
    {"the player chose a renderer", {kSi, kNo, Destino::x11, kSi, kNo, kNo, kNo}, kNo},
    {"the player chose the window surface", {kNo, kSi, Destino::x11, kSi, kNo, kNo, kNo}, kNo},
    {"the player chose both", {kSi, kSi, Destino::x11, kSi, kNo, kNo, kNo}, kNo},
    {"Wayland", {kNo, kNo, Destino::wayland, kNo, kNo, kNo, kNo}, kNo},
    {"Wayland, whatever was read of X", {kNo, kNo, Destino::wayland, kSi, kNo, kNo, kNo}, kNo},
    {"another video driver", {kNo, kNo, Destino::otro, kSi, kNo, kNo, kNo}, kNo},
};

TEST(Presentacion, SoloDondeOpenGLNoPuedeSerMasQueSoftware)
{
    for (const CasoHechos &caso : kCasosHechos)
        EXPECT_EQ(presentarSinOpenGL(caso.hechos), caso.sinOpenGL) << caso.nombre;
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
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("WAYLAND_DISPLAY");
    }
};

TEST_F(PresentacionEntorno, LoDelJugadorQueda)
{
    setenv("DISPLAY", ":0", 1);
    setenv("SDL_RENDER_DRIVER", "opengles2", 1);
    elegirPresentacion();
    EXPECT_STREQ(std::getenv("SDL_RENDER_DRIVER"), "opengles2");
    EXPECT_EQ(std::getenv("SDL_FRAMEBUFFER_ACCELERATION"), nullptr);
}

TEST_F(PresentacionEntorno, SinServidorNadaCambia)
{
    for (const char *display : {"", ":65000", "/no/such/socket:0"}) {
        setenv("DISPLAY", display, 1);
        elegirPresentacion();
        EXPECT_EQ(std::getenv("SDL_RENDER_DRIVER"), nullptr) << "DISPLAY=" << display;
        EXPECT_EQ(std::getenv("SDL_FRAMEBUFFER_ACCELERATION"), nullptr) << "DISPLAY=" << display;
    }
}

}  // namespace
