// test_lanzador.cpp -- the launcher's words for the environment, its reading of DISPLAY and the driver it asks for
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "palabras.h"
#include "pantalla.h"

namespace {

struct Cita {
    const char *valor, *escrito;
};

TEST(Lanzador, QuotesValuesAsAShellReadsThem)
{
    const Cita casos[] = {
        {":0", ":0"},
        {"kiro-no-such-device", "kiro-no-such-device"},
        {"", "''"},
        {"a b", "'a b'"},
        {"it's", "'it'\\''s'"},
        {"$HOME", "'$HOME'"},
        {"[1]ñ", "'[1]ñ'"},
    };
    for (const Cita &c : casos)
        EXPECT_EQ(citar(c.valor), c.escrito) << c.valor;
}

TEST(Lanzador, DescribesAVariableSetOrUnset)
{
    setenv("KIRO_PRUEBA", "a b", 1);
    EXPECT_EQ(describir("KIRO_PRUEBA"), "KIRO_PRUEBA='a b'");
    unsetenv("KIRO_PRUEBA");
    EXPECT_EQ(describir("KIRO_PRUEBA"), "KIRO_PRUEBA unset");
}

struct Pantalla {
    const char *display;
    bool valida;
    const char *host;
    int numero;
};

TEST(Lanzador, ReadsTheXDisplay)
{
    const Pantalla casos[] = {
        {":0", true, "", 0},
        {":12.1", true, "", 12},
        {"unix:3", true, "unix", 3},
        {"localhost:10.0", true, "localhost", 10},
        {"[::1]:2", true, "[::1]", 2},
        {"", false, "", 0},
        {"0", false, "", 0},
        {":", false, "", 0},
        {":x", false, "", 0},
        {":123456", false, "", 0},
    };
    for (const Pantalla &c : casos) {
        std::string host;
        int numero = -1;
        ASSERT_EQ(leerPantallaX(c.display, host, numero), c.valida) << c.display;
        if (c.valida) {
            EXPECT_EQ(host, c.host) << c.display;
            EXPECT_EQ(numero, c.numero) << c.display;
        }
    }
}

struct CasoVideo {
    const char *videoDriver, *display, *waylandDisplay;
    bool delJugador, nombrada;
    const char *pedido;
};

// The driver the installed kiro asks for, so that a display named alone is the only one tried;
// an empty variable is unset, as for the destination.
TEST(Lanzador, ElDriverQuePide)
{
    const CasoVideo casos[] = {
        {nullptr, ":0", nullptr, false, true, "x11"},
        {nullptr, ":0", "wayland-0", false, true, nullptr},
        {nullptr, nullptr, "wayland-0", false, true, "wayland"},
        {"", ":0", "", false, true, "x11"},
        {"", "", "", false, false, nullptr},
        {nullptr, nullptr, nullptr, false, false, nullptr},
        {"dummy", nullptr, nullptr, true, true, nullptr},
        {"x11", ":0", nullptr, true, true, nullptr},
    };
    for (const CasoVideo &c : casos) {
        const Video v = videoDe(c.videoDriver, c.display, c.waylandDisplay);
        const std::string que = std::string(c.videoDriver ? c.videoDriver : "unset") + ", " +
                                (c.display ? c.display : "unset") + ", " + (c.waylandDisplay ? c.waylandDisplay : "unset");
        EXPECT_EQ(v.delJugador, c.delJugador) << que;
        EXPECT_EQ(v.nombrada, c.nombrada) << que;
        EXPECT_STREQ(v.pedido, c.pedido) << que;
    }
}

}  // namespace
