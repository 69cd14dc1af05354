// test_puntos.cpp -- the high-score table: reading maxi.pun, entering a score, saving it safely and durably
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "disco.h"
#include "main.h"
#include "pantalla.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const char kArchivo[] = "maxi.pun";
const char kTemporal[] = "maxi.pun.tmp";
const std::string kLetra = std::string(ASSET_DIR) + "/letra.ttf";

// The five places and the exchange column, as the file lays them out.
struct Tabla {
    std::array<int32_t, 5> puntos;
    std::array<std::string, 6> nombres;  // column 5 is the exchange column
};

// The 68 bytes of the file for a table: five little-endian scores, then character r of the
// name in column k at offset 20 + 6 r + k.
Bytes imagen(const Tabla &t)
{
    Bytes b(68, 0);
    for (int i = 0; i < 5; ++i)
        for (int n = 0; n < 4; ++n)
            b[4 * i + n] = static_cast<uint8_t>(static_cast<uint32_t>(t.puntos[i]) >> (8 * n));
    for (int k = 0; k < 6; ++k)
        for (size_t r = 0; r < t.nombres[k].size() && r < 8; ++r)
            b[20 + 6 * r + k] = static_cast<uint8_t>(t.nombres[k][r]);
    return b;
}

Bytes leer(const char *nombre)
{
    std::ifstream f(nombre, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void escribir(const char *nombre, const Bytes &b)
{
    std::ofstream f(nombre, std::ios::binary);
    f.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The game's table as the file would hold it, so the two compare byte for byte.
Bytes tablaEnMemoria()
{
    Bytes b(68, 0);
    for (int i = 0; i < 5; ++i)
        for (int n = 0; n < 4; ++n)
            b[4 * i + n] = static_cast<uint8_t>(static_cast<uint32_t>(puntosMax[i]) >> (8 * n));
    for (int j = 0; j < 48; ++j)
        b[20 + j] = nombresMax[j];
    return b;
}

void ponerTabla(const Tabla &t)
{
    const Bytes b = imagen(t);
    for (int i = 0; i < 5; ++i)
        puntosMax[i] = t.puntos[i];
    puntosMax[5] = 0;
    for (int j = 0; j < 48; ++j)
        nombresMax[j] = b[20 + j];
}

// Name column k read down to its first zero.
std::string nombre(int k)
{
    std::string s;
    for (int r = 0; r < 8 && nombresMax[6 * r + k] != 0; ++r)
        s += static_cast<char>(nombresMax[6 * r + k]);
    return s;
}

// Every test runs in a fresh working directory of its own, where the game keeps maxi.pun.
class PuntosMax : public Pantalla {
protected:
    void SetUp() override
    {
        Pantalla::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        font = TTF_OpenFont(kLetra.c_str(), 20);
        ASSERT_NE(font, nullptr);
        char plantilla[] = "/tmp/kiro-puntos-XXXXXX";
        ASSERT_NE(mkdtemp(plantilla), nullptr);
        dir = plantilla;
        previo = fs::current_path();
        fs::current_path(dir);
        std::fill(std::begin(puntosMax), std::end(puntosMax), 0);
        std::fill(std::begin(nombresMax), std::end(nombresMax), 0);
        cola::vaciar();
    }
    void TearDown() override
    {
        fs::current_path(previo);
        std::error_code ec;
        fs::remove_all(dir, ec);
        TTF_CloseFont(font);
        font = nullptr;
    }

    // What a call printed.
    template <class F>
    static std::string salidaDe(F f)
    {
        ::testing::internal::CaptureStdout();
        f();
        fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    }

    // The name typed into the field: the field's ten thrown-away releases first, then the
    // letters and Return, then a spare Return so a wrong count cannot leave it waiting.
    static void teclearNombre(const std::string &n)
    {
        cola::rellenarPurga();
        for (char c : n)
            cola::soltar({std::tolower(static_cast<unsigned char>(c))});
        cola::soltar({SDLK_RETURN, SDLK_RETURN});
    }

    fs::path dir, previo;
};

// ---- Reading the file ----

TEST_F(PuntosMax, NoFileSaysSoAndLeavesTheTableEmpty)
{
    int r = -1;
    EXPECT_EQ(salidaDe([&] { r = load_puntos(); }), "ERROR en maxi.pun/n");
    EXPECT_EQ(r, 2);
    EXPECT_EQ(tablaEnMemoria(), Bytes(68, 0));
}

TEST_F(PuntosMax, EmptyFileCountsAsOpened)
{
    escribir(kArchivo, {});
    int r = -1;
    EXPECT_EQ(salidaDe([&] { r = load_puntos(); }), "");
    EXPECT_EQ(r, 0);
    EXPECT_EQ(tablaEnMemoria(), Bytes(68, 0));
}

// Little-endian signed scores and name bytes taken as they come, out of order or not.
TEST_F(PuntosMax, WholeFileFillsBothTables)
{
    Bytes b = imagen({{120, -5, 0x01020304, INT_MIN, 7}, {"ANA", "", "PEDRO", "X", "", "CANJE"}});
    b[21] = 0;
    b[27] = 0xFF;  // place 2: a gap, then a byte after it
    escribir(kArchivo, b);
    EXPECT_EQ(load_puntos(), 0);
    EXPECT_EQ(puntosMax[0], 120);
    EXPECT_EQ(puntosMax[1], -5);
    EXPECT_EQ(puntosMax[2], 0x01020304);
    EXPECT_EQ(puntosMax[3], INT_MIN);
    EXPECT_EQ(puntosMax[4], 7);
    EXPECT_EQ(nombre(0), "ANA");
    EXPECT_EQ(nombre(2), "PEDRO");
    EXPECT_EQ(nombre(5), "CANJE") << "the exchange column is read back";
    EXPECT_EQ(nombresMax[6 + 1], 0xFF);
    EXPECT_EQ(tablaEnMemoria(), b);
}

TEST_F(PuntosMax, ShortFileFillsWhatItHas)
{
    Bytes b = imagen({{50, 40, 30, 20, 10}, {"ABCDEFGH", "IJ", "K", "L", "M", "N"}});
    b.resize(30);  // five scores and ten name bytes
    escribir(kArchivo, b);
    EXPECT_EQ(salidaDe([] { EXPECT_EQ(load_puntos(), 0); }), "");
    Bytes esperado = b;
    esperado.resize(68, 0);
    EXPECT_EQ(tablaEnMemoria(), esperado);
    EXPECT_EQ(nombre(0), "AB");
    EXPECT_EQ(nombre(1), "IJ");
    EXPECT_EQ(nombre(3), "L");
}

TEST_F(PuntosMax, FileCutInsideAScore)
{
    escribir(kArchivo, {0x78, 0x01, 0x02});
    EXPECT_EQ(load_puntos(), 0);
    EXPECT_EQ(puntosMax[0], 0x020178);
    EXPECT_EQ(puntosMax[1], 0);
}

TEST_F(PuntosMax, BytesAfterTheSixtyEighthAreIgnored)
{
    Bytes b = imagen({{9, 8, 7, 6, 5}, {"A", "B", "C", "D", "E", "F"}});
    const Bytes tabla = b;
    b.insert(b.end(), 32, 0x7F);
    escribir(kArchivo, b);
    EXPECT_EQ(load_puntos(), 0);
    EXPECT_EQ(tablaEnMemoria(), tabla);
    EXPECT_EQ(puntosMax[5], 0) << "the exchange slot is not in the file";
}

// ---- Entering a score ----

// The example of the first game ever, byte for byte.
TEST_F(PuntosMax, FirstGameEverWritesTheSixtyEightBytes)
{
    EXPECT_EQ(salidaDe([] { load_puntos(); }), "ERROR en maxi.pun/n");
    teclearNombre("ANA");
    EXPECT_EQ(salidaDe([] { puntuar(120); }), "");
    Bytes esperado(68, 0);
    esperado[0] = 0x78;
    esperado[20] = 0x41;
    esperado[26] = 0x4E;
    esperado[32] = 0x41;
    EXPECT_EQ(leer(kArchivo), esperado);
    EXPECT_FALSE(fs::exists(kTemporal));
}

const Tabla kCinco = {{50, 40, 30, 20, 10}, {"ANA", "BEA", "CARLOS", "DORA", "ELEFANT", ""}};

struct CasoEntra {
    const char *nombre;
    Tabla antes;
    long score;
    const char *tecleado;
    Tabla despues;  // in memory and in the file, exchange column included
    friend std::ostream &operator<<(std::ostream &os, const CasoEntra &c) { return os << c.nombre; }
};

class PuntosEntra : public PuntosMax, public ::testing::WithParamInterface<CasoEntra> {};

TEST_P(PuntosEntra, TakesItsPlaceAndIsSaved)
{
    const CasoEntra &c = GetParam();
    ponerTabla(c.antes);
    escribir(kArchivo, Bytes(68, 0xEE));  // an old file, replaced whole
    teclearNombre(c.tecleado);
    EXPECT_EQ(salidaDe([&] { puntuar(c.score); }), "");
    const Bytes esperado = imagen(c.despues);
    EXPECT_EQ(tablaEnMemoria(), esperado);
    EXPECT_EQ(leer(kArchivo), esperado);
    EXPECT_FALSE(fs::exists(kTemporal));
    EXPECT_EQ(cola::pendientes(), 1) << "only the name was read";
}

// The single pass from the bottom up leaves in the exchange column the last name it moved down.
INSTANTIATE_TEST_SUITE_P(
    Puntos, PuntosEntra,
    ::testing::Values(
        CasoEntra{"one above place 5 replaces it", kCinco, 11, "ZOE",
                  {{50, 40, 30, 20, 11}, {"ANA", "BEA", "CARLOS", "DORA", "ZOE", ""}}},
        CasoEntra{"new best moves the others down", kCinco, 99, "MAXIMOS",
                  {{99, 50, 40, 30, 20}, {"MAXIMO", "ANA", "BEA", "CARLOS", "DORA", "ANA"}}},
        CasoEntra{"equal to place 2 lands in place 3", kCinco, 40, "IGUAL",
                  {{50, 40, 40, 30, 20}, {"ANA", "BEA", "IGUAL", "CARLOS", "DORA", "CARLOS"}}},
        CasoEntra{"empty name", kCinco, 25, "",
                  {{50, 40, 30, 25, 20}, {"ANA", "BEA", "CARLOS", "", "DORA", "DORA"}}},
        CasoEntra{"zero enters above a negative place 5",
                  {{5, 4, 3, 2, -1}, {"E", "D", "C", "B", "A", "OLD"}}, 0, "CERO",
                  {{5, 4, 3, 2, 0}, {"E", "D", "C", "B", "CERO", "OLD"}}},
        CasoEntra{"into an empty table", {{0, 0, 0, 0, 0}, {}}, 3, "UNO",
                  {{3, 0, 0, 0, 0}, {"UNO", "", "", "", "", ""}}}),
    nombreDeCaso);

// A negative place 5 read from the file lets the start-up call with score 0 in.
TEST_F(PuntosMax, StartUpCallEntersAboveANegativePlaceFiveFromTheFile)
{
    escribir(kArchivo, imagen({{5, 4, 3, 2, -1}, {"E", "D", "C", "B", "A", ""}}));
    ASSERT_EQ(load_puntos(), 0);
    EXPECT_EQ(puntosMax[4], -1);
    teclearNombre("N");
    puntuar(0);
    EXPECT_EQ(leer(kArchivo), imagen({{5, 4, 3, 2, 0}, {"E", "D", "C", "B", "N", ""}}));
}

struct CasoNoEntra {
    const char *nombre;
    Tabla antes;
    long score;
    bool archivo;  // an old file there
    friend std::ostream &operator<<(std::ostream &os, const CasoNoEntra &c) { return os << c.nombre; }
};

class PuntosNoEntra : public PuntosMax, public ::testing::WithParamInterface<CasoNoEntra> {};

TEST_P(PuntosNoEntra, LeavesTableFileAndKeysAlone)
{
    const CasoNoEntra &c = GetParam();
    ponerTabla(c.antes);
    const Bytes viejo(68, 0xEE);  // not the table: a save would show
    if (c.archivo)
        escribir(kArchivo, viejo);
    teclearNombre("NO");
    const int enCola = cola::pendientes();
    EXPECT_EQ(salidaDe([&] { puntuar(c.score); }), "");
    EXPECT_EQ(tablaEnMemoria(), imagen(c.antes));
    if (c.archivo)
        EXPECT_EQ(leer(kArchivo), viejo);
    else
        EXPECT_FALSE(fs::exists(kArchivo));
    EXPECT_EQ(cola::pendientes(), enCola) << "the title screen reads no keys";
    EXPECT_EQ(ColorDefault.r, 0);
    EXPECT_EQ(ColorDefault.g, 255);
    EXPECT_EQ(ColorDefault.b, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Puntos, PuntosNoEntra,
    ::testing::Values(CasoNoEntra{"start-up call on an empty table", {{0, 0, 0, 0, 0}, {}}, 0,
                                  false},
                      CasoNoEntra{"equal to place 5", kCinco, 10, true},
                      CasoNoEntra{"below place 5", kCinco, -3, false}),
    nombreDeCaso);

// ---- A save that fails ----

// Each case puts something in the way of the save.
struct CasoEstorbo {
    const char *nombre;
    void (*preparar)();
    void (*comprobar)();  // what was in the way is as it was
    friend std::ostream &operator<<(std::ostream &os, const CasoEstorbo &c) { return os << c.nombre; }
};

const Bytes kViejo = imagen({{7, 6, 5, 4, 3}, {"VIEJO", "", "", "", "", ""}});

class PuntosEstorbo : public PuntosMax, public ::testing::WithParamInterface<CasoEstorbo> {};

TEST_P(PuntosEstorbo, SaysSoKeepsTheOldAndKeepsTheEntryInMemory)
{
    GetParam().preparar();
    ponerTabla(kCinco);
    teclearNombre("ZOE");
    EXPECT_EQ(salidaDe([] { puntuar(11); }), "Error archivo MAX.PUN");
    GetParam().comprobar();
    EXPECT_EQ(puntosMax[4], 11);
    EXPECT_EQ(nombre(4), "ZOE");
}

INSTANTIATE_TEST_SUITE_P(
    Puntos, PuntosEstorbo,
    ::testing::Values(
        CasoEstorbo{"maxi.pun is a folder",
                    [] {
                        fs::create_directory(kArchivo);
                        escribir("maxi.pun/dentro", {1, 2, 3});
                    },
                    [] {
                        EXPECT_TRUE(fs::is_directory(kArchivo));
                        EXPECT_EQ(leer("maxi.pun/dentro"), (Bytes{1, 2, 3}));
                        EXPECT_FALSE(fs::exists(kTemporal)) << "no half-written file is left";
                    }},
        // Writes go to a full device: the new file cannot be completed.
        CasoEstorbo{"disk full",
                    [] {
                        escribir(kArchivo, kViejo);
                        fs::create_symlink("/dev/full", kTemporal);
                    },
                    [] {
                        EXPECT_EQ(leer(kArchivo), kViejo);
                        EXPECT_FALSE(fs::exists(fs::symlink_status(kTemporal)))
                            << "no half-written file is left";
                    }},
        CasoEstorbo{"new file cannot be created",
                    [] {
                        escribir(kArchivo, kViejo);
                        fs::create_directory(kTemporal);
                    },
                    [] { EXPECT_EQ(leer(kArchivo), kViejo); }}),
    nombreDeCaso);

// ---- A save that reaches the disk ----

// The new file's data is flushed to the disk before the rename and the folder after it. A flush
// that fails is a failed save; once the new file is in place, a folder that cannot be synced is not.
struct CasoDisco {
    const char *nombre;
    const char *falla;  // the call made to fail, "" for none
    std::vector<std::string> llamadas;
    bool guardada;      // the new table is in maxi.pun
    friend std::ostream &operator<<(std::ostream &os, const CasoDisco &c) { return os << c.nombre; }
};

const std::vector<std::string> kEscribe = {"open maxi.pun.tmp wb", "write 20", "write 48"};

std::vector<std::string> escribeY(std::initializer_list<std::string> resto)
{
    std::vector<std::string> l = kEscribe;
    l.insert(l.end(), resto);
    return l;
}

class PuntosDisco : public PuntosMax, public ::testing::WithParamInterface<CasoDisco> {};

TEST_P(PuntosDisco, DataReachesTheDiskBeforeTheRename)
{
    const CasoDisco &c = GetParam();
    escribir(kArchivo, kViejo);
    ponerTabla(kCinco);
    teclearNombre("ZOE");
    const std::string salida = salidaDe([&c] {
        disco::empezar();
        disco::fallar(c.falla);
        puntuar(11);
        disco::parar();
    });
    EXPECT_EQ(disco::llamadas(), c.llamadas);
    EXPECT_EQ(salida, c.guardada ? "" : "Error archivo MAX.PUN");
    EXPECT_EQ(leer(kArchivo), c.guardada ? tablaEnMemoria() : kViejo);
    EXPECT_FALSE(fs::exists(kTemporal)) << "no half-written file is left";
    EXPECT_EQ(puntosMax[4], 11);
    EXPECT_EQ(nombre(4), "ZOE");
}

INSTANTIATE_TEST_SUITE_P(
    Puntos, PuntosDisco,
    ::testing::Values(
        CasoDisco{"data synced before the rename, the folder after",
                  "",
                  escribeY({"flush maxi.pun.tmp", "sync maxi.pun.tmp", "close maxi.pun.tmp",
                            "rename maxi.pun.tmp maxi.pun", "sync folder"}),
                  true},
        CasoDisco{"flush fails",
                  "flush",
                  escribeY({"flush maxi.pun.tmp fails", "close maxi.pun.tmp",
                            "remove maxi.pun.tmp"}),
                  false},
        CasoDisco{"sync of the data fails",
                  "sync maxi.pun.tmp",
                  escribeY({"flush maxi.pun.tmp", "sync maxi.pun.tmp fails", "close maxi.pun.tmp",
                            "remove maxi.pun.tmp"}),
                  false},
        CasoDisco{"sync of the folder fails after the rename",
                  "sync folder",
                  escribeY({"flush maxi.pun.tmp", "sync maxi.pun.tmp", "close maxi.pun.tmp",
                            "rename maxi.pun.tmp maxi.pun", "sync folder fails"}),
                  true}),
    nombreDeCaso);

// Without write permission on the folder the save fails as well; root writes anyway.
TEST_F(PuntosMax, ReadOnlyFolderKeepsTheOldFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    escribir(kArchivo, kViejo);
    ASSERT_EQ(chmod(".", 0555), 0);
    ponerTabla(kCinco);
    teclearNombre("ZOE");
    const std::string salida = salidaDe([] { puntuar(11); });
    chmod(".", 0755);
    EXPECT_EQ(salida, "Error archivo MAX.PUN");
    EXPECT_EQ(leer(kArchivo), kViejo);
    EXPECT_EQ(puntosMax[4], 11);
}

}  // namespace
