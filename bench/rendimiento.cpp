// rendimiento.cpp -- what a frame, a world step and a bar cost, beside what SDL and memory allow
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "SDL.h"
#include "glifo.h"
#include "lienzo.h"
#include "main.h"
#include "sin_ventana.h"

namespace {

// The game's window and the run-time files of the build folder.
constexpr int kAncho = kVentanaAncho, kAlto = kVentanaAlto;
constexpr int kBytesPantalla = kAncho * kAlto * (kVentanaBits / 8);
const std::string kFondo = std::string(ASSET_DIR) + "/nave0.jpg";
const std::string kHoja = std::string(ASSET_DIR) + "/nave.png";

// Five shots on the ship's row, as steady firing spaces them out; every draw moves each 16 px.
constexpr int32_t kDisparoX[kDisparos] = {58, 154, 250, 346, 442};
constexpr int32_t kDisparoNarizY = 12;
constexpr int32_t kDisparoPaso = 16;

// The cells the frame cuts from the sprite sheet and where the status line goes.
constexpr SDL_Rect kCeldaDisparo = {32, 372, 32, 4};
constexpr SDL_Rect kCeldaNave[2] = {{0, 348, 48, 24}, {48, 348, 48, 24}};
constexpr SDL_Rect kCeldaEnemigo[3] = {{24, 324, 24, 24}, {48, 324, 24, 24}, {72, 324, 24, 24}};
constexpr int kEstadoX = 50, kEstadoY = 460, kGlifo = 16;
constexpr int kColumnasGlifo = 16;

// The bar of the title screen and the area it fills once clamped: every column, all rows but the last.
constexpr int kBarX2 = 800, kBarY2 = 600;
constexpr SDL_Rect kAreaBar = {0, 0, kAncho, kAlto - 1};

// A frame every 51 ms at the least: the world step's period; the paced frame sleeps the rest.
constexpr double kPasoSegundos = 0.051;
constexpr Uint32 kPausaEntreCuadros = 50;
constexpr int kCuadrosAlPaso = 100;
constexpr int kRepeticionesAlPaso = 3;  // sleeps make them slow; the median of three, whatever the flag

// A full wave at its start, the ship at its start, five shots in flight, status line 0/3/0.
void prepararMundo()
{
    Puntos = 0;
    vidas = 3;
    nivel = 0;
    Inicializar();
    for (int i = 0; i < kDisparos; ++i)
        disparo[i] = Disparo{kDisparoX[i], naveY + kDisparoNarizY, 1, kDisparoPaso};
}

// Drawing moves the shots; putting them back makes every frame the same frame.
void volverDisparos()
{
    for (int i = 0; i < kDisparos; ++i) {
        disparo[i].x = kDisparoX[i];
        disparo[i].activo = 1;
    }
}

// One blit of the frame as SDL gets it: source, source rectangle, destination position.
struct Blit {
    SDL_Surface *fuente;
    SDL_Rect celda;
    SDL_Rect destino;
};

// The blits printPanta makes for the world of prepararMundo, worked out here once.
std::vector<Blit> blitsDelCuadro()
{
    std::vector<Blit> b;
    auto en = [](int x, int y) {
        return SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    };
    b.push_back({background, {0, 0, kAncho, kAlto}, en(0, 0)});
    for (int i = 0; i < kDisparos; ++i)
        b.push_back({dots, kCeldaDisparo, en(kDisparoX[i] + kDisparoPaso, disparo[i].y)});
    // The frame flips the ship's picture before drawing it.
    b.push_back({dots, kCeldaNave[naveE == 0 ? 0 : 1], en(naveX, naveY)});
    for (const Enemigo &e : enemigo)
        b.push_back({dots, kCeldaEnemigo[e.tipo - 1], en(e.x, e.y)});
    char texto[64];
    snprintf(texto, sizeof texto, "PUNTOS=%d    VIDAS=%d    NIVEL=%d", Puntos, vidas, nivel);
    for (int i = 0; texto[i] != 0; ++i) {
        const unsigned char c = static_cast<unsigned char>(texto[i]);
        const SDL_Rect glifo = {static_cast<Sint16>(c % kColumnasGlifo * kGlifo),
                                static_cast<Sint16>(c / kColumnasGlifo * kGlifo), kGlifo, kGlifo};
        b.push_back({dots, glifo, en(kEstadoX + i * kGlifo, kEstadoY)});
    }
    return b;
}

void hacerBlits(const std::vector<Blit> &blits)
{
    for (const Blit &b : blits) {
        // SDL writes the clipped rectangle back into the destination it is given.
        SDL_Rect celda = b.celda, destino = b.destino;
        SDL_UpperBlit(b.fuente, &celda, screen, &destino);
    }
}

void Frame_printPanta(benchmark::State &state)
{
    prepararMundo();
    for (auto _ : state) {
        volverDisparos();
        printPanta();
    }
}
BENCHMARK(Frame_printPanta)->Name("frame/printPanta")->Unit(benchmark::kMicrosecond);

// At the game's pace: the thread sleeps between iterations as the play loop does, so each one
// finds the caches, the branch predictors and the clock of the core as a sleep leaves them.
template <class F>
void alPaso(benchmark::State &state, F hacer)
{
    for (auto _ : state) {
        state.PauseTiming();
        SDL_Delay(kPausaEntreCuadros);
        state.ResumeTiming();
        hacer();
    }
}

void Frame_printPanta_paced(benchmark::State &state)
{
    prepararMundo();
    alPaso(state, [] {
        volverDisparos();
        printPanta();
    });
}
BENCHMARK(Frame_printPanta_paced)
    ->Name("frame/printPanta_paced")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kCuadrosAlPaso)
    ->Repetitions(kRepeticionesAlPaso);

void Frame_memcpy(benchmark::State &state)
{
    std::vector<Uint8> origen(kBytesPantalla);
    for (auto _ : state) {
        memcpy(screen->pixels, origen.data(), kBytesPantalla);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Frame_memcpy)->Name("frame/memcpy")->Unit(benchmark::kMicrosecond);

void Frame_SDL_blits(benchmark::State &state)
{
    prepararMundo();
    const std::vector<Blit> blits = blitsDelCuadro();
    state.counters["blits"] = static_cast<double>(blits.size());
    for (auto _ : state)
        hacerBlits(blits);
}
BENCHMARK(Frame_SDL_blits)->Name("frame/SDL_blits")->Unit(benchmark::kMicrosecond);

// The frame and its blits in turns, each timed on the thread's CPU clock, so that both meet the
// same load on the machine and their ratio holds still from run to run.
double cpuSegundos()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Frame_paired(benchmark::State &state)
{
    prepararMundo();
    const std::vector<Blit> blits = blitsDelCuadro();
    double cuadro = 0, soloBlits = 0;
    for (auto _ : state) {
        volverDisparos();
        const double t0 = cpuSegundos();
        printPanta();
        const double t1 = cpuSegundos();
        hacerBlits(blits);
        soloBlits += cpuSegundos() - t1;
        cuadro += t1 - t0;
    }
    state.counters["frame_over_blits"] = cuadro / soloBlits;
}
BENCHMARK(Frame_paired)->Name("frame/printPanta_then_blits")->Unit(benchmark::kMicrosecond);

// The flip of the dummy driver, which has no window to show the frame in.
void Frame_SDL_Flip(benchmark::State &state)
{
    for (auto _ : state)
        SDL_Flip(screen);
}
BENCHMARK(Frame_SDL_Flip)->Name("frame/SDL_Flip")->Unit(benchmark::kMicrosecond);

// The background alone, keyed as the game loads it, and a copy keyed with run-length
// acceleration: what the key costs when every pixel is tested. Both also at the game's pace.
void blitFondo(SDL_Surface *fondo)
{
    SDL_Rect todo = {0, 0, kAncho, kAlto};
    SDL_Rect destino = {0, 0, 0, 0};
    SDL_UpperBlit(fondo, &todo, screen, &destino);
}

// The copy's first blit encodes the runs, once.
SDL_Surface *fondoRle()
{
    SDL_Surface *copia = SDL_DisplayFormat(background);
    SDL_SetColorKey(copia, SDL_SRCCOLORKEY | SDL_RLEACCEL, background->format->colorkey);
    blitFondo(copia);
    return copia;
}

void Frame_background(benchmark::State &state)
{
    for (auto _ : state)
        blitFondo(background);
}
BENCHMARK(Frame_background)->Name("frame/background_keyed")->Unit(benchmark::kMicrosecond);

void Frame_background_paced(benchmark::State &state)
{
    alPaso(state, [] { blitFondo(background); });
}
BENCHMARK(Frame_background_paced)
    ->Name("frame/background_keyed_paced")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kCuadrosAlPaso)
    ->Repetitions(kRepeticionesAlPaso);

void Frame_background_rle(benchmark::State &state)
{
    SDL_Surface *copia = fondoRle();
    for (auto _ : state)
        blitFondo(copia);
    SDL_FreeSurface(copia);
}
BENCHMARK(Frame_background_rle)->Name("frame/background_keyed_rle")->Unit(benchmark::kMicrosecond);

void Frame_background_rle_paced(benchmark::State &state)
{
    SDL_Surface *copia = fondoRle();
    alPaso(state, [copia] { blitFondo(copia); });
    SDL_FreeSurface(copia);
}
BENCHMARK(Frame_background_rle_paced)
    ->Name("frame/background_keyed_rle_paced")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kCuadrosAlPaso)
    ->Repetitions(kRepeticionesAlPaso);

// A world step's three scans; the world goes back to its start before each, so every step
// tests a full wave against five shots and moves fourteen enemies, none re-entering.
struct Mundo {
    Disparo disparos[kDisparos];
    Enemigo enemigos[kEnemigos];
    int32_t x, y;
};

Mundo guardar()
{
    Mundo m;
    memcpy(m.disparos, disparo, sizeof disparo);
    memcpy(m.enemigos, enemigo, sizeof enemigo);
    m.x = naveX;
    m.y = naveY;
    return m;
}

void restaurar(const Mundo &m)
{
    memcpy(disparo, m.disparos, sizeof disparo);
    memcpy(enemigo, m.enemigos, sizeof enemigo);
    naveX = m.x;
    naveY = m.y;
}

void World_step(benchmark::State &state)
{
    prepararMundo();
    const Mundo inicio = guardar();
    for (auto _ : state) {
        restaurar(inicio);
        colisionDis();
        benchmark::DoNotOptimize(colisionNave());
        moverEnemigos();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(World_step)->Name("world/step")->Unit(benchmark::kNanosecond);

void World_restore(benchmark::State &state)
{
    prepararMundo();
    const Mundo inicio = guardar();
    for (auto _ : state) {
        restaurar(inicio);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(World_restore)->Name("world/restore_only")->Unit(benchmark::kNanosecond);

void Bar_bar(benchmark::State &state)
{
    setcolor(0, 0, 0);
    for (auto _ : state)
        bar(0, 0, kBarX2, kBarY2);
}
BENCHMARK(Bar_bar)->Name("bar/bar")->Unit(benchmark::kMicrosecond);

void Bar_FillRect(benchmark::State &state)
{
    const Uint32 negro = SDL_MapRGB(screen->format, 0, 0, 0);
    for (auto _ : state) {
        SDL_Rect area = kAreaBar;
        SDL_FillRect(screen, &area, negro);
    }
}
BENCHMARK(Bar_FillRect)->Name("bar/SDL_FillRect")->Unit(benchmark::kMicrosecond);

// Whether a run ended without a time: Google Benchmark 1.7 marks it error_occurred, 1.8 and later
// (Debian 13) skipped. The overload that does not fit the library's Run drops out.
template <typename R>
auto sinTiempo(const R &r, int) -> decltype(r.error_occurred, bool())
{
    return r.error_occurred;
}
template <typename R>
auto sinTiempo(const R &r, long) -> decltype(r.skipped, bool())
{
    return static_cast<int>(r.skipped) != 0;
}

// The console table, then the comparisons the figures are for, from each benchmark's CPU time
// (its median when repeated).
class Informe : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal; counters inline, so the table keeps one header.
    Informe() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (sinTiempo(r, 0))
                continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")
                continue;
            segundos_[r.run_name.function_name] =
                r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            const auto enTurnos = r.counters.find("frame_over_blits");
            if (enTurnos != r.counters.end())
                enTurnos_ = enTurnos->second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::ostream &o = GetOutputStream();
        o << std::fixed << std::setprecision(2) << "\nComparisons (CPU time per iteration)\n";
        razon(o, "frame/printPanta", "frame/memcpy", "whole frame / memcpy of its bytes");
        razon(o, "frame/printPanta", "frame/SDL_blits", "whole frame / its SDL blits alone");
        if (enTurnos_ > 0)
            o << "  the same, the two in turns: " << std::setprecision(3) << enTurnos_
              << std::setprecision(2) << "\n";
        razon(o, "frame/background_keyed", "frame/SDL_blits", "keyed background / all the blits");
        razon(o, "frame/background_keyed", "frame/background_keyed_rle",
              "keyed background / the same with RLE");
        razon(o, "frame/background_keyed_paced", "frame/printPanta_paced",
              "keyed background / whole frame, at the game's pace");
        razon(o, "frame/background_keyed_paced", "frame/background_keyed_rle_paced",
              "keyed background / the same with RLE, at the game's pace");
        razon(o, "bar/bar", "bar/SDL_FillRect", "bar(0, 0, 800, 600) / SDL_FillRect");
        if (tiene("world/step") && tiene("world/restore_only"))
            o << "  world step without the restore: "
              << (segundos_["world/step"] - segundos_["world/restore_only"]) * 1e9 << " ns\n";
        razon(o, "frame/printPanta_paced", "frame/printPanta", "paced frame / back-to-back frame");
        for (const char *n : {"frame/printPanta", "frame/printPanta_paced",
                              "frame/background_keyed_paced", "frame/background_keyed_rle_paced"})
            if (tiene(n))
                o << "  " << n << " each 51 ms: " << segundos_[n] / kPasoSegundos * 100
                  << " % of one core\n";
    }

private:
    bool tiene(const std::string &n) const { return segundos_.count(n) != 0; }

    void razon(std::ostream &o, const std::string &a, const std::string &b, const char *que)
    {
        if (tiene(a) && tiene(b) && segundos_[b] > 0)
            o << "  " << que << ": " << segundos_[a] / segundos_[b] << "\n";
    }

    std::map<std::string, double> segundos_;
    double enTurnos_ = 0;
};

// The game's screen on SDL's dummy driver, with the pictures loaded and keyed as the game does.
bool abrirPantalla()
{
    controladoresFicticios(1);
    if (!abrirSinVentana(SDL_INIT_VIDEO))
        return false;
    if (!load_files(kFondo.c_str(), kHoja.c_str(), nullptr))
        return false;
    indexG(0, 0, kGlifo, kGlifo);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!abrirPantalla()) {
        fprintf(stderr, "no headless screen or pictures: %s\n", SDL_GetError());
        return 1;
    }
    Informe informe;
    benchmark::RunSpecifiedBenchmarks(&informe);
    benchmark::Shutdown();
    clean_up();
    return 0;
}
