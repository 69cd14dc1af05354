// test_eleccion.cpp -- which of the launcher's own settings it takes back after a game that could not start
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "eleccion.h"
#include "presentacion.h"
#include "supervisor.h"

namespace {

// Each table row puts one choice into the environment as the launcher would have, hands
// dejarEleccion a made-up output of the game, and compares what is left both in the Eleccion it
// changes and in the variables themselves. The output is built from two flags, so no game is run.
// The variables belong to the whole process, so a pass ends by clearing all three, or one row's
// leftovers would count in the next.
constexpr bool kSi = true, kNo = false;
const char kVentana[] = "Profundidad bit=32  byte=4\n";
const char kSinMezclador[] = "Error SDL Mixer_Init:";
const char *const kDriver = "pipewire,pulseaudio";
const char *const kCorta = "60";

struct Caso {
    const char *nombre;
    Eleccion eleccion;        // what the launcher set
    bool ventana, mezclador;  // the game's window opened; its mixer failed
    bool otraVez;             // one start more is worth it
    Eleccion queda;           // what is left set
};

const Caso kCasos[] = {
    {"no window: OpenGL and the driver", {kSi, {kDriver, kCorta}}, kNo, kNo, kSi, {kNo, {nullptr, kCorta}}},
    {"no window, only the latency set", {kNo, {nullptr, kCorta}}, kNo, kNo, kNo, {kNo, {nullptr, kCorta}}},
    {"no mixer: the driver", {kSi, {kDriver, nullptr}}, kSi, kSi, kSi, {kSi, {nullptr, nullptr}}},
    {"no mixer: the latency", {kSi, {nullptr, kCorta}}, kSi, kSi, kSi, {kSi, {nullptr, nullptr}}},
    {"no mixer, nothing of the sound set", {kSi, {nullptr, nullptr}}, kSi, kSi, kNo, {kSi, {nullptr, nullptr}}},
    {"another failure after the window", {kSi, {kDriver, kCorta}}, kSi, kNo, kNo, {kSi, {kDriver, kCorta}}},
};

const char *valor(const char *nombre)
{
    return std::getenv(nombre);
}

// Gives null a text of its own, so the checks compare contents and not addresses, and no
// std::string is built from null.
std::string nombre(const char *v)
{
    return v ? v : "unset";
}

TEST(Eleccion, LoQueSeDeja)
{
    for (const Caso &c : kCasos) {
        // A copy, because dejarEleccion changes its argument and the table is const.
        Eleccion e = c.eleccion;
        if (e.sinOpenGL)
            setenv(kBibliotecaOpenGL, "/dev/null/no-opengl", 1);
        if (e.sonido.driver)
            setenv(kDriverSonido, e.sonido.driver, 1);
        if (e.sonido.latencia)
            setenv(kLatenciaPulse, e.sonido.latencia, 1);
        Salida salida;
        salida.inicio = c.ventana ? kVentana : "";
        salida.cola = c.mezclador ? kSinMezclador : "OK MIX\n";
        EXPECT_EQ(dejarEleccion(e, salida), c.otraVez) << c.nombre;
        EXPECT_EQ(e.sinOpenGL, c.queda.sinOpenGL) << c.nombre;
        // Only presence counts here: the path set above is never compared, while the two sound
        // variables are compared by value.
        EXPECT_EQ(valor(kBibliotecaOpenGL) != nullptr, c.queda.sinOpenGL) << c.nombre;
        EXPECT_EQ(nombre(valor(kDriverSonido)), nombre(c.queda.sonido.driver)) << c.nombre;
        EXPECT_EQ(nombre(valor(kLatenciaPulse)), nombre(c.queda.sonido.latencia)) << c.nombre;
        EXPECT_EQ(nombre(e.sonido.driver), nombre(c.queda.sonido.driver)) << c.nombre;
        EXPECT_EQ(nombre(e.sonido.latencia), nombre(c.queda.sonido.latencia)) << c.nombre;
        for (const char *n : {kBibliotecaOpenGL, kDriverSonido, kLatenciaPulse})
            unsetenv(n);
    }
}

}  // namespace
