// test_lanzador.cpp -- the launcher's words for the environment and its reading of DISPLAY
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

}  // namespace
