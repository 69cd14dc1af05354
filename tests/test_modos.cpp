// test_modos.cpp -- switching between window and full screen when SDL cannot set the mode asked
// for; built once with the game's form of screenFull and once with the stand-alone layer's
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "grabadora.h"
#include "pantalla.h"

namespace {

using Guion = std::vector<std::string>;

const std::string kVentana = "mode 640x480x32 0x0";
const std::string kCompleta = "mode 640x480x32 0x80000000";
const std::string kFalla = " fails";

struct CasoModo {
    const char *nombre;
    Guion antes;      // switches that work, made first: 1 full screen, 0 the window
    char on;          // the switch that meets failures
    int fallos;       // the mode requests that fail from then on
    Guion esperado;   // what that switch asks of SDL
    friend std::ostream &operator<<(std::ostream &os, const CasoModo &c) { return os << c.nombre; }
};

class Modo : public Pantalla, public ::testing::WithParamInterface<CasoModo> {
protected:
    void TearDown() override { grabadora::parar(); }

    static void cambiar(const Guion &switches)
    {
        for (const std::string &s : switches)
            screenFull(s == "1" ? 1 : 0);
    }
};

// The screen after the switch is the surface SDL answered last, never the one it had before,
// which SDL may have freed while failing; here a surface of the test's own stands for it.
TEST_P(Modo, ScreenIsTheSurfaceOfTheModeThatWorked)
{
    const CasoModo &c = GetParam();
    cambiar(c.antes);
    const bool conmuta = c.esperado == Guion{"toggle"};
    SDL_Surface *anterior =
        conmuta ? screen : SDL_CreateRGBSurface(SDL_SWSURFACE, kW, kH, 32, 0, 0, 0, 0);
    screen = anterior;
    grabadora::empezar();
    grabadora::fallarModos(c.fallos);
    screenFull(c.on);
    // SDL presents a new full screen itself through SDL_Flip; screenFull presents nothing.
    Guion hecho;
    for (const std::string &llamada : grabadora::guion())
        if (llamada != "flip")
            hecho.push_back(llamada);
    grabadora::parar();
    EXPECT_EQ(hecho, c.esperado);
    if (conmuta) {
        EXPECT_EQ(screen, anterior) << "the toggle keeps the surface";
        return;
    }
    EXPECT_EQ(screen, grabadora::llamadas().back().superficie);
    SDL_FreeSurface(anterior);
    ASSERT_NE(screen, nullptr);
    setcolor(1, 2, 3);
    bar(0, 0, kW, kH);  // the whole of it can be drawn
}

#ifdef LIENZO_WM_TOGGLE
INSTANTIATE_TEST_SUITE_P(
    Juego, Modo,
    ::testing::Values(
        CasoModo{"full screen toggles the window", {}, 1, 0, {"toggle"}},
        CasoModo{"the window is set anew", {"1"}, 0, 0, {kVentana}},
        CasoModo{"a window refused is asked for once more", {"1"}, 0, 1,
                 {kVentana + kFalla, kVentana}}),
    nombreDeCaso);
#else
INSTANTIATE_TEST_SUITE_P(
    Lienzo, Modo,
    ::testing::Values(
        CasoModo{"full screen sets a full screen mode", {}, 1, 0, {kCompleta}},
        CasoModo{"the window is set anew", {"1"}, 0, 0, {kVentana}},
        CasoModo{"full screen refused keeps the window", {}, 1, 1,
                 {kCompleta + kFalla, kVentana}},
        CasoModo{"the window refused keeps full screen", {"1"}, 0, 1,
                 {kVentana + kFalla, kCompleta}},
        CasoModo{"full screen refused after a return keeps the window", {"1", "0"}, 1, 1,
                 {kCompleta + kFalla, kVentana}}),
    nombreDeCaso);
#endif

// When the mode that worked cannot be had again either, the game ends: SDL shut down first, then
// SDL's error as a line and exit status 1.
class SinModo : public Pantalla, public ::testing::WithParamInterface<char> {};

TEST_P(SinModo, ShutsDownAndEndsWithSdlsError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // SDL's threads do not survive a fork
    const char on = GetParam();
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);  // both outputs in order, for the check below
            grabadora::empezar();
            grabadora::fallarModos(2);
            screenFull(on);
        },
        ::testing::ExitedWithCode(1), std::string("SDL_Quit\n") + grabadora::kSinModo + "\n$");
}

#ifdef LIENZO_WM_TOGGLE
INSTANTIATE_TEST_SUITE_P(Juego, SinModo, ::testing::Values(0));
#else
INSTANTIATE_TEST_SUITE_P(Lienzo, SinModo, ::testing::Values(1, 0));
#endif

}  // namespace
