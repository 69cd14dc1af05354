// test_secuencias.cpp -- the order of pauses, frames and sounds of the countdown, the ship's
// destruction and the world step's interludes on a recorded clock, the calls of start-up, and
// whole runs of the program with the player's keys given at its pauses
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "glifo.h"
#include "grabadora.h"
#include "main.h"
#include "pantalla.h"

// The game's entry, renamed in the test build so that a test can run the whole program.
int kiro_main(int argc, char **argv);

namespace {

using Guion = std::vector<std::string>;

Guion &operator+=(Guion &a, const Guion &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Guion operator+(Guion a, const Guion &b)
{
    return a += b;
}

// Stand-ins for the seven chunks: the fake mixer only compares the pointers.
Mix_Chunk fichas[7];

Guion registro()
{
    return grabadora::guion();
}

Guion cuenta()
{
    Guion g;
    for (int n = 5; n >= 1; --n)
        g += {"flip", "flip", "play abeep", "delay 1000"};
    return g;
}

// The title screen on a table the score does not enter.
Guion titulo()
{
    return {"flip", "flip", "delay 1200", "flip", "delay 1800", "flip"};
}

Guion muerte()
{
    Guion g = {"play amuerte"};
    for (int i = 0; i < 19; ++i)
        g += {"flip", "delay 100", "flip", "delay 100"};
    g.push_back("delay 600");
    return g;
}

class Secuencia : public Pantalla {
protected:
    void SetUp() override
    {
        Pantalla::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        hojaYFondo();
        Mix_Chunk **chunks[] = {&acomer4, &adisparo, &amuerte, &avolver, &aover, &ainit, &abeep};
        for (int i = 0; i < 7; ++i)
            *chunks[i] = &fichas[i];
        srand(1);
        Inicializar();
        Puntos = 0;
        vidas = 3;
        nivel = 0;
        naveE = 0;
        grabadora::ponerReloj(1000);
    }
    void TearDown() override
    {
        grabadora::parar();
        SDL_FreeSurface(dots);
        SDL_FreeSurface(background);
        dots = background = nullptr;
    }


    // Puts a recorded frame back on the screen, for the screen's pixel helpers.
    static void mostrar(const grabadora::Llamada &flip)
    {
        ASSERT_TRUE(flip.foto);
        for (int y = 0; y < kH; ++y)
            memcpy(static_cast<Uint8 *>(screen->pixels) + y * screen->pitch,
                   flip.foto->data() + static_cast<size_t>(y) * kW, kW * sizeof(Uint32));
    }

    static const grabadora::Llamada &llamada(size_t i) { return grabadora::llamadas().at(i); }

    // The enemies that Inicializar sets up at level `niv` from seed `semilla`; the world is
    // left as it was.
    static std::vector<Enemigo> oleada(unsigned semilla, int32_t niv)
    {
        const std::vector<Enemigo> antes(enemigo, enemigo + kEnemigos);
        const std::vector<Disparo> disparos(disparo, disparo + kDisparos);
        const int32_t x = naveX, y = naveY, ix = naveIX, iy = naveIY, n = nivel;
        nivel = niv;
        srand(semilla);
        Inicializar();
        std::vector<Enemigo> nueva(enemigo, enemigo + kEnemigos);
        std::copy(antes.begin(), antes.end(), enemigo);
        std::copy(disparos.begin(), disparos.end(), disparo);
        naveX = x;
        naveY = y;
        naveIX = ix;
        naveIY = iy;
        nivel = n;
        return nueva;
    }

    // The wave after one moverEnemigos, none of them far enough to re-enter or bounce.
    static void esperaMovidaUnaVez(const std::vector<Enemigo> &nueva)
    {
        for (int i = 0; i < kEnemigos; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(enemigo[i].x, nueva[i].x - nueva[i].vel);
            EXPECT_EQ(enemigo[i].y, nueva[i].y + nueva[i].iy);
            EXPECT_EQ(enemigo[i].vel, nueva[i].vel);
            EXPECT_EQ(enemigo[i].estado, 1);
        }
    }
};

// SDL's own threads (audio, timer) pause and read the clock too: they must not end up in the log
// nor be put to sleep on the recorded clock.
TEST_F(Secuencia, OtherThreadsGetTheRealDelayAndClock)
{
    const Uint32 virtual_ = 0x40000000;  // twelve days: no real count since start-up gets here
    grabadora::ponerReloj(virtual_);
    grabadora::empezar();
    Uint32 visto = virtual_;
    SDL_Thread *t = SDL_CreateThread(
        [](void *p) -> int {
            SDL_Delay(2);
            *static_cast<Uint32 *>(p) = SDL_GetTicks();
            return 0;
        },
        &visto);
    ASSERT_NE(t, nullptr);
    SDL_WaitThread(t, nullptr);
    EXPECT_TRUE(registro().empty());
    EXPECT_LT(visto, virtual_);
    EXPECT_EQ(grabadora::reloj(), virtual_);
}

// ---- Start-up ----

// The game never reads the mouse and its pauses read no events: pointer motion is kept out of the
// queue from the moment the window opens, and every other event is queued as before.
TEST_F(Secuencia, StartUpKeepsPointerMotionOutOfTheQueue)
{
    grabadora::empezar();
    ::testing::internal::CaptureStdout();
    const int arriba = init(640, 480);
    ::testing::internal::GetCapturedStdout();
    grabadora::parar();
    ASSERT_EQ(arriba, 1);
    EXPECT_EQ(registro(),
              (Guion{"mode 640x480x32 0x0", "event " + std::to_string(SDL_MOUSEMOTION) + " ignore"}));
    EXPECT_EQ(SDL_EventState(SDL_MOUSEMOTION, SDL_QUERY), SDL_IGNORE);
    for (Uint8 tipo : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_KEYDOWN, SDL_KEYUP, SDL_QUIT,
                       SDL_ACTIVEEVENT, SDL_VIDEOEXPOSE})
        EXPECT_EQ(SDL_EventState(tipo, SDL_QUERY), SDL_ENABLE) << static_cast<int>(tipo);
    // The mixer's thread must be gone before exit unloads the SDL below a layered SDL 1.2.
    Mix_CloseAudio();
    SDL_Quit();
}

// ---- Countdown and destruction ----

TEST_F(Secuencia, CountdownShowsEachSecondTwiceAndBeeps)
{
    grabadora::empezar(true);
    cuentaAtras();
    EXPECT_EQ(registro(), cuenta());
    EXPECT_EQ(grabadora::reloj(), 6000u);

    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(5 - k);
        const CeldaHoja &nave = k % 2 == 0 ? hoja::nave0 : hoja::nave1;
        mostrar(llamada(4 * k));
        EXPECT_EQ(leerTexto(290, 240, 6), "######") << "first without the number";
        EXPECT_EQ(leerTexto(50, 460, 6), "PUNTOS");
        EXPECT_EQ(pixel(30, 230), colorDe(nave)) << "the ship changes frame once a second";
        EXPECT_EQ(pixel(600, 30), colorDe(hoja::enemigo1)) << "the wave stands still";
        EXPECT_EQ(enemigo[0].x, 590);
        mostrar(llamada(4 * k + 1));
        EXPECT_EQ(leerTexto(290, 240, 6), "--" + std::to_string(5 - k) + "--#");
        EXPECT_EQ(pixel(30, 230), colorDe(nave));
    }
}

TEST_F(Secuencia, DestructionDrawsOverTheLastFrame)
{
    naveX = 200;
    naveY = 150;
    printPanta();  // not recorded: the frame the animation starts from
    const Uint32 marca = rgb(77, 77, 77);
    ponPixel(screen, 5, 5, marca);

    grabadora::empezar(true);
    animarMuerte();
    EXPECT_EQ(registro(), muerte());
    EXPECT_EQ(grabadora::reloj(), 1000u + 4400u);

    for (int i = 0; i < 38; ++i) {
        SCOPED_TRACE(i);
        mostrar(llamada(1 + 2 * i));
        EXPECT_EQ(pixel(220, 160), colorDe(i % 2 == 0 ? hoja::rota0 : hoja::rota1));
        EXPECT_EQ(pixel(5, 5), marca) << "the background is not redrawn";
        EXPECT_EQ(leerTexto(50, 460, 6), "PUNTOS");
        // Each frame's key pixel shows the one drawn before it: the ship, then the other frame.
        EXPECT_EQ(pixel(203, 151), colorDe(i == 0 ? hoja::nave0 : hoja::rota1));
        EXPECT_EQ(pixel(204, 151), colorDe(hoja::rota0));
    }
}

TEST_F(Secuencia, EveryFireRequestAndEveryHitSounds)
{
    grabadora::empezar();
    for (int i = 0; i < 6; ++i)
        disparoGo();  // the sixth finds no free slot and sounds all the same
    enemigo[0] = Enemigo{40, 230, 5, 0, 1, 1, 16};
    enemigo[1] = Enemigo{30, 220, 5, 0, 1, 1, 16};
    colisionDis();
    EXPECT_EQ(registro(), Guion(6, "play adisparo") + Guion(2, "play acomer4"));
    EXPECT_EQ(Puntos, 2);
}

// ---- Waits outside play ----

// Outside play each look at the queue comes after a pause of its own, a key waiting or not, so
// the waits take at most ten keys a second; the title screen holds its last two lines apart.
struct CasoEspera {
    const char *nombre;
    void (*hacer)();
    Guion guion;
    friend std::ostream &operator<<(std::ostream &os, const CasoEspera &c) { return os << c.nombre; }
};

class Espera : public Secuencia, public ::testing::WithParamInterface<CasoEspera> {};

TEST_P(Espera, EveryLookAtTheKeysAndEveryTitleLineWaitsItsPause)
{
    font = TTF_OpenFont(ASSET_DIR "/letra.ttf", 20);
    ASSERT_NE(font, nullptr);
    std::fill(std::begin(puntosMax), std::end(puntosMax), 0);
    cola::vaciar();
    grabadora::empezar();
    GetParam().hacer();
    EXPECT_EQ(registro(), GetParam().guion);
    TTF_CloseFont(font);
    font = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Secuencias, Espera,
    ::testing::Values(
        CasoEspera{"an empty queue", [] { EXPECT_EQ(inkeyM(), 0); }, {"delay 100"}},
        CasoEspera{"a release waiting",
                   [] {
                       cola::soltar({SDLK_a});
                       EXPECT_EQ(inkeyM(), 'A');
                   },
                   {"delay 100"}},
        CasoEspera{"the name field's ten looks, then Return",
                   [] {
                       cola::rellenarPurga();
                       cola::soltar({SDLK_RETURN});
                       EXPECT_STREQ(inputc(260, 120), "");
                   },
                   Guion{"flip"} + Guion(cola::kPurgaCampo + 1, "delay 100")},
        CasoEspera{"the title screen", [] { puntuar(0); }, titulo()}),
    nombreDeCaso);

// The help line is handed to TrueType with a blank at its end, and the blank leaves no ink: the
// screen shows what the line without it shows.
TEST_F(Secuencia, TitleHelpLineEndsInABlankThatDrawsNothing)
{
    font = TTF_OpenFont(ASSET_DIR "/letra.ttf", 20);
    ASSERT_NE(font, nullptr);
    std::fill(std::begin(puntosMax), std::end(puntosMax), 0);
    std::fill(std::begin(nombresMax), std::end(nombresMax), 0);
    grabadora::empezar(true);
    puntuar(0);
    const std::vector<std::string> &t = grabadora::textos();
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[t.size() - 2], "F1-Full_screen  D-Shooting ");
    EXPECT_EQ(t.back(), "Press any key   ESC(Exit)");

    // Flip 1 shows the table, flip 3 the table and the help line.
    ASSERT_EQ(registro(), titulo());
    mostrar(llamada(1));
    setcolor(255, 0, 100);
    printc(160, 360, "F1-Full_screen  D-Shooting");
    int distintos = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            distintos += grabadora::pixelFoto(llamada(3), x, y) != pixel(x, y);
    EXPECT_EQ(distintos, 0);
    TTF_CloseFont(font);
    font = nullptr;
}

// ---- The world step's interludes ----

TEST_F(Secuencia, WaveClearedInTheSecondStepAfterTheLastHit)
{
    for (Enemigo &e : enemigo)
        e.estado = 0;
    enemigo[0] = Enemigo{590, 20, 6, 0, 1, 1, 16};
    disparo[0] = Disparo{590, 20, 1, 16};
    nivel = 2;

    grabadora::empezar();
    EXPECT_FALSE(pasoMundo());
    EXPECT_EQ(registro(), (Guion{"play acomer4", "flip"}));
    EXPECT_EQ(Puntos, 1);
    grabadora::empezar();
    EXPECT_FALSE(pasoMundo());
    EXPECT_EQ(registro(), (Guion{"flip"})) << "the last explosion frame still to draw";
    EXPECT_EQ(nivel, 2);

    const std::vector<Enemigo> nueva = oleada(42, 3);
    srand(42);
    grabadora::ponerReloj(20000);
    grabadora::empezar(true);
    EXPECT_FALSE(pasoMundo());
    EXPECT_EQ(registro(), (Guion{"play avolver", "delay 1500"} + cuenta() + Guion{"flip"}));
    EXPECT_EQ(nivel, 3);
    EXPECT_EQ(tiempoX, 20050u) << "the next step is due 50 ms after this one began";
    // The same step went on with the new wave: moved once, then drawn.
    esperaMovidaUnaVez(nueva);
    EXPECT_EQ(naveX, 10);
    EXPECT_EQ(naveY, 220);
    mostrar(llamada(2));
    EXPECT_EQ(pixel(600, 30), colorDe(hoja::enemigo1)) << "the countdown shows the new wave";
    mostrar(grabadora::llamadas().back());
    EXPECT_EQ(pixel(enemigo[0].x + 10, enemigo[0].y + 10), colorDe(hoja::enemigo1));
}

TEST_F(Secuencia, ShipHitWithLivesLeftStartsTheWaveOver)
{
    vidas = 2;
    Puntos = 4;
    enemigo[3] = Enemigo{30, 225, 5, 0, 1, 1, 16};  // on the ship at (10, 220)
    const std::vector<Enemigo> nueva = oleada(77, 0);
    srand(77);
    grabadora::empezar(true);
    EXPECT_FALSE(pasoMundo());
    EXPECT_EQ(registro(), (muerte() + Guion{"delay 300", "play avolver", "delay 1500"} +
                           cuenta() + Guion{"flip"}));
    EXPECT_EQ(vidas, 1);
    EXPECT_EQ(Puntos, 4);
    EXPECT_EQ(nivel, 0);
    esperaMovidaUnaVez(nueva);

    mostrar(llamada(1));
    EXPECT_EQ(pixel(20, 230), colorDe(hoja::rota0)) << "destroyed where it was hit";
    mostrar(llamada(muerte().size() + 3));
    EXPECT_EQ(pixel(40, 246), fondo()) << "the countdown shows the wave set up anew";
    EXPECT_EQ(pixel(600, 222), colorDe(hoja::enemigo1));
}

TEST_F(Secuencia, LastLifeLostEndsTheStep)
{
    vidas = 1;
    naveX = 100;
    naveY = 100;
    naveIX = 5;
    enemigo[0] = Enemigo{150, 100, 5, 0, 1, 1, 16};  // out of reach until the ship moves
    const std::vector<Enemigo> antes(enemigo, enemigo + kEnemigos);
    grabadora::empezar(true);
    EXPECT_TRUE(pasoMundo());
    EXPECT_EQ(registro(), (muerte() + Guion{"delay 300", "play aover", "delay 1500"}))
        << "neither the enemies' move nor a frame after the game-over sound";
    EXPECT_EQ(vidas, 0);
    EXPECT_EQ(naveX, 105);
    EXPECT_EQ(enemigo[0].estado, 9);
    for (int i = 0; i < kEnemigos; ++i)
        EXPECT_EQ(enemigo[i].x, antes[i].x) << i;
    mostrar(llamada(1));
    EXPECT_EQ(pixel(115, 110), colorDe(hoja::rota0));
}

// ---- Whole runs of the program ----

namespace fs = std::filesystem;

// All a scratch file holds, which it then closes.
std::string leerTodo(FILE *f)
{
    rewind(f);
    std::ostringstream texto;
    for (int c; (c = fgetc(f)) != EOF;)
        texto << static_cast<char>(c);
    fclose(f);
    return texto.str();
}

const std::string kProfundidad = "Profundidad bit=32  byte=4\n";
const std::string kAdios = "SDL_Quit\nFin_KIRO_2023_ kiro-dev@example.org\n\n";

// What the player does, and when: at the title screen shown before game `partida` (pass 0: its
// first look for a fresh key), or in pass `pasada` of that game. The first pass after a
// countdown always runs a world step; with `ultimaVida` an enemy waits on the ship there, one life
// left, so that step ends the game.
struct Accion {
    int partida;
    int pasada;
    std::vector<SDL_Event> eventos;
    bool ultimaVida = false;
};

// The program run whole from a folder of its own that holds the build's run-time files and no
// table, on the recorded clock. It starts SDL itself, as the program does.
class Programa : public ::testing::Test {
protected:
    void SetUp() override
    {
        char plantilla[] = "/tmp/kiro-programa-XXXXXX";
        ASSERT_NE(mkdtemp(plantilla), nullptr);
        carpeta = plantilla;
        std::ifstream lista(ASSET_DIR "/runtime_files.txt");
        for (std::string nombre; std::getline(lista, nombre);)
            fs::create_symlink(fs::path(ASSET_DIR) / nombre, carpeta / nombre);
        previa = fs::current_path();
        fs::current_path(carpeta);
        grabadora::ponerReloj(1000);
    }
    void TearDown() override
    {
        grabadora::parar();
        fs::current_path(previa);
        std::error_code ec;
        fs::remove_all(carpeta, ec);
    }

    struct Corrida {
        int estado;
        std::string salida;  // standard output, and SDL's shut-down where it came
        Guion guion;
        bool ainitCargado;
    };

    // Runs the game with these arguments (the program's name first), the player's events queued
    // at the pauses after which the game looks for them. The run has a process of its own, so
    // nothing one run leaves in SDL or in the game's memory reaches the next, whatever order the
    // tests run in. Standard output and error go to one file, so the shut-down the fakes tell on
    // standard error shows among the game's lines; the run's calls come back in another.
    static Corrida correr(std::vector<std::string> argumentos, const std::vector<Accion> &acciones)
    {
        std::vector<char *> argv;
        for (std::string &a : argumentos)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        // An SDL or a mixer an earlier test of this process opened would stand in for the run's
        // own, with threads that do not cross the fork.
        while (Mix_QuerySpec(nullptr, nullptr, nullptr) != 0)
            Mix_CloseAudio();
        SDL_Quit();
        fflush(stdout);
        fflush(stderr);
        FILE *archivo = tmpfile(), *informe = tmpfile();
        EXPECT_TRUE(archivo != nullptr && informe != nullptr);
        if (archivo == nullptr || informe == nullptr)
            return {-1, "", {}, false};
        const pid_t hijo = fork();
        if (hijo == 0) {
            dup2(fileno(archivo), STDOUT_FILENO);
            dup2(fileno(archivo), STDERR_FILENO);
            grabadora::empezar();
            bool rescate = false;
            grabadora::alDormir(jugador(acciones, rescate));
            const int estado = kiro_main(static_cast<int>(argumentos.size()), argv.data());
            grabadora::alDormir(nullptr);
            fflush(stdout);
            fprintf(informe, "%d %d %d\n", estado, rescate, ainit != nullptr);
            for (const std::string &l : registro())
                fprintf(informe, "%s\n", l.c_str());
            fflush(informe);
            _exit(0);
        }
        int fin = -1;
        EXPECT_GT(hijo, 0);
        EXPECT_EQ(hijo > 0 ? waitpid(hijo, &fin, 0) : -1, hijo);
        EXPECT_TRUE(WIFEXITED(fin) && WEXITSTATUS(fin) == 0) << "the run ended with " << fin;

        Corrida r{-1, leerTodo(archivo), {}, false};
        std::istringstream datos(leerTodo(informe));
        int rescate = 0, cargado = 0;
        datos >> r.estado >> rescate >> cargado;
        datos.ignore();
        for (std::string l; std::getline(datos, l);)
            r.guion.push_back(l);
        r.ainitCargado = cargado;
        EXPECT_FALSE(rescate) << "the game went on after the last thing the player did";
        return r;
    }

private:
    // Far more pauses than any run here makes; past them every pause brings a close request.
    static constexpr int kTope = 5000;

    static std::function<void(Uint32)> jugador(std::vector<Accion> acciones, bool &rescate)
    {
        struct Cuenta {
            int pausas = 0, titulos = 0, miradas = 0, pasadas = 0;
        };
        auto c = std::make_shared<Cuenta>();
        return [c, acciones, &rescate](Uint32 ms) {
            if (++c->pausas > kTope) {
                rescate = true;
                cola::encolar(cola::evento(SDL_QUIT));
                return;
            }
            int pasada;
            if (ms == 1200) {  // the title screen's first pause
                ++c->titulos;
                c->miradas = c->pasadas = 0;
                return;
            } else if (ms == 100) {  // a look for a key: the first one drains the queue
                if (++c->miradas != 2)
                    return;
                pasada = 0;
            } else if (ms == 10) {
                pasada = ++c->pasadas;
            } else {
                return;
            }
            for (const Accion &a : acciones) {
                if (a.partida != c->titulos || a.pasada != pasada)
                    continue;
                for (SDL_Event e : a.eventos)
                    cola::encolar(e);
                if (a.ultimaVida) {
                    vidas = 1;
                    enemigo[0] = Enemigo{naveX + 20, naveY + 5, 0, 0, 1, 1, 16};
                }
            }
        };
    }

    fs::path carpeta, previa;
};

// From start-up to the end, its calls, its output and its status: the cursor hidden and no
// caption or icon set, the farewell after SDL's shut-down and a pause after it, arguments
// ignored, a failed start that releases nothing, and SDL's error, unended, from the second open
// of the mixer.
struct CasoPrograma {
    const char *nombre;
    std::vector<std::string> argumentos;
    int modosFallidos;  // of the video modes asked for
    int audioFallido;   // which open of the mixer fails, 0 none
    Guion guion;
    std::string salida;
    int estado;
    friend std::ostream &operator<<(std::ostream &os, const CasoPrograma &c) { return os << c.nombre; }
};

class ProgramaEntero : public Programa, public ::testing::WithParamInterface<CasoPrograma> {};

TEST_P(ProgramaEntero, CallsOutputAndStatusFromStartToEnd)
{
    const CasoPrograma &c = GetParam();
    grabadora::fallarModos(c.modosFallidos);
    grabadora::fallarAudio(c.audioFallido);
    const Corrida r = correr(c.argumentos, {{1, 0, {cola::suelta(SDLK_ESCAPE)}}});
    EXPECT_EQ(r.guion, c.guion);
    EXPECT_EQ(r.salida, c.salida);
    EXPECT_EQ(r.estado, c.estado);
}

const std::string kVentana = "mode 640x480x32 0x0";
const std::string kSinRaton = "event " + std::to_string(SDL_MOUSEMOTION) + " ignore";
const Guion kHastaElFin = Guion{kVentana, kSinRaton, "cursor 0"} + titulo() +
                          Guion{"delay 100", "delay 100", "quit", "delay 400"};

INSTANTIATE_TEST_SUITE_P(
    Secuencias, ProgramaEntero,
    ::testing::Values(
        CasoPrograma{"title then Escape", {"kiro"}, 0, 0, kHastaElFin,
                     kProfundidad + "OK MIX\nERROR en maxi.pun/n" + kAdios, 0},
        CasoPrograma{"arguments are ignored",
                     {"kiro", "--help", "-f", "maxi.pun", "--fullscreen"}, 0, 0, kHastaElFin,
                     kProfundidad + "OK MIX\nERROR en maxi.pun/n" + kAdios, 0},
        CasoPrograma{"second mixer open fails", {"kiro"}, 0, 2, kHastaElFin,
                     kProfundidad + grabadora::kSinAudio + "ERROR en maxi.pun/n" + kAdios, 0},
        CasoPrograma{"window refused", {"kiro"}, 1, 0, {kVentana + " fails"}, "", 1},
        CasoPrograma{"mixer refused", {"kiro"}, 0, 1, {kVentana, kSinRaton},
                     kProfundidad + "Error SDL Mixer_Init:", 1}),
    nombreDeCaso);

// Keys in play and what lasts from one game to the next: the play loop acts on presses and
// never asks for key repeat; the quit flag and the full-screen flag live for the whole run; F4
// neither sounds nor pauses.
struct CasoPartida {
    const char *nombre;
    std::vector<Accion> acciones;
    Guion (*vista)(const Guion &);  // the calls of the run that the case is about
    Guion esperado;
    friend std::ostream &operator<<(std::ostream &os, const CasoPartida &c) { return os << c.nombre; }
};

class Partida : public Programa, public ::testing::WithParamInterface<CasoPartida> {};

TEST_P(Partida, KeysAndFlagsAcrossPassesAndGames)
{
    const Corrida r = correr({"kiro"}, GetParam().acciones);
    EXPECT_EQ(GetParam().vista(r.guion), GetParam().esperado);
    EXPECT_EQ(r.estado, 0);
    // ainit.wav is loaded, and never played whatever the player does.
    EXPECT_TRUE(r.ainitCargado);
    EXPECT_EQ(std::count(r.guion.begin(), r.guion.end(), "play ainit"), 0);
}

// The calls that begin with one of these.
Guion solo(const Guion &g, std::initializer_list<const char *> comienzos)
{
    Guion v;
    for (const std::string &l : g)
        for (const char *c : comienzos)
            if (l.rfind(c, 0) == 0) {
                v.push_back(l);
                break;
            }
    return v;
}

// The calls after the last one equal to `llamada`; none when it was not made.
Guion trasLaUltima(const Guion &g, const std::string &llamada)
{
    const auto it = std::find(g.rbegin(), g.rend(), llamada);
    return it == g.rend() ? Guion{} : Guion(it.base(), g.end());
}

// The calls of pass n of the play loop: from its pause up to the next pass's.
Guion pasada(const Guion &g, int n)
{
    Guion v;
    int vista = 0;
    for (const std::string &l : g) {
        vista += l == "delay 10";
        if (vista == n)
            v.push_back(l);
    }
    return v;
}

const SDL_Event kA = cola::suelta(SDLK_a), kEscape = cola::pulsa(SDLK_ESCAPE),
                kCierre = cola::evento(SDL_QUIT);

// After the game-over sound: the title screen, and the next game ends after its countdown.
const Guion kOtraYFin = Guion{"delay 1500"} + titulo() + Guion{"delay 100", "delay 100", "flip"} +
                        cuenta() + Guion{"quit", "delay 400"};

INSTANTIATE_TEST_SUITE_P(
    Secuencias, Partida,
    ::testing::Values(
        CasoPartida{"holding D fires once",
                    {{1, 0, {kA}}, {1, 1, {cola::pulsa(SDLK_d)}}, {1, 60, {cola::suelta(SDLK_d)}},
                     {1, 61, {kEscape}}},
                    [](const Guion &g) { return solo(g, {"play adisparo", "repeat"}); },
                    {"play adisparo"}},
        CasoPartida{"Escape in the pass of the last death",
                    {{1, 0, {kA}}, {1, 1, {kEscape}, true}, {2, 0, {kA}}},
                    [](const Guion &g) { return trasLaUltima(g, "play aover"); }, kOtraYFin},
        CasoPartida{"close in the pass of the last death",
                    {{1, 0, {kA}}, {1, 1, {kCierre}, true}, {2, 0, {kA}}},
                    [](const Guion &g) { return trasLaUltima(g, "play aover"); }, kOtraYFin},
        CasoPartida{"full screen lasts across games",
                    {{1, 0, {kA}}, {1, 1, {cola::pulsa(SDLK_F1)}, true}, {2, 0, {kA}},
                     {2, 1, {cola::pulsa(SDLK_F1), kEscape}}},
                    [](const Guion &g) { return solo(g, {"mode", "toggle"}); },
                    {kVentana, "toggle", kVentana}},
        // The second pass runs no world step: what F4 does is all there is.
        CasoPartida{"F4 neither sounds nor pauses",
                    {{1, 0, {kA}}, {1, 2, {cola::pulsa(SDLK_F4)}}, {1, 3, {kEscape}}},
                    [](const Guion &g) { return pasada(g, 2); }, {"delay 10", "flip"}}),
    nombreDeCaso);

}  // namespace
