// test_puntos.cpp -- the high-score table: reading maxi.pun, entering a score, saving it safely and durably
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
const char kTemporalFijo[] = "maxi.pun.tmp";  // the one name the save once wrote to
constexpr mode_t kUmask = 022;                // what every test runs under unless it says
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

// What the working folder holds, by name, in order.
std::vector<std::string> entradas()
{
    std::vector<std::string> v;
    for (const fs::directory_entry &e : fs::directory_iterator("."))
        v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

const std::vector<std::string> kSoloTabla = {"maxi.pun"};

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
        umaskPrevio = umask(kUmask);
    }
    void TearDown() override
    {
        umask(umaskPrevio);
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
    mode_t umaskPrevio = 0;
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
    EXPECT_EQ(entradas(), kSoloTabla) << "no temporary file is left";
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
    EXPECT_EQ(entradas(), kSoloTabla) << "no temporary file is left";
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

// ---- The title screen ----

// Each of a name's eight bytes is drawn alone in a cell of its own, 16 pixels on from the one
// before: a zero byte leaves its cell empty, and the bytes after it still show.
TEST_F(PuntosMax, TitleDrawsEachByteOfANameInItsOwnCell)
{
    ponerTabla({{9, 0, 0, 0, 0}, {std::string("A\0B", 3), "", "", "", "", ""}});
    // The names' lines up to where the scores begin.
    const auto nombres = [] {
        std::vector<Uint32> v;
        for (int y = 160; y < 200; ++y)
            for (int x = 200; x < 358; ++x)
                v.push_back(pixel(x, y));
        return v;
    };
    puntuar(0);
    const std::vector<Uint32> enElTitulo = nombres();
    SDL_FillRect(screen, nullptr, rgb(0, 0, 0));
    EXPECT_FALSE(nombres() == enElTitulo) << "no name drawn";
    setcolor(255, 255, 0);
    impri(200, 160, 'A');
    impri(232, 160, 'B');
    EXPECT_TRUE(nombres() == enElTitulo);
}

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
                        EXPECT_EQ(entradas(), kSoloTabla) << "no half-written file is left";
                    }},
        // Nothing can be made in a folder that is gone, not even by root.
        CasoEstorbo{"new file cannot be created",
                    [] { fs::remove(fs::current_path()); },
                    [] { EXPECT_EQ(entradas(), std::vector<std::string>{}); }}),
    nombreDeCaso);

// ---- What others left in the folder ----

// A file or link found under a name the save might use is never opened, written or removed:
// someone who can write the folder may have planted a link there to a file of the player's.
struct CasoAjeno {
    const char *nombre;
    void (*preparar)();
    void (*comprobar)();                // what was left is as it was
    std::vector<std::string> entradas;  // what the folder holds after the save
    friend std::ostream &operator<<(std::ostream &os, const CasoAjeno &c) { return os << c.nombre; }
};

const Bytes kAjeno = {'n', 'o', 't', 'a', 's'};

class PuntosAjeno : public PuntosMax, public ::testing::WithParamInterface<CasoAjeno> {};

TEST_P(PuntosAjeno, SaveLandsAndLeavesItAlone)
{
    const CasoAjeno &c = GetParam();
    escribir(kArchivo, kViejo);
    c.preparar();
    ponerTabla(kCinco);
    teclearNombre("ZOE");
    EXPECT_EQ(salidaDe([] { puntuar(11); }), "");
    EXPECT_EQ(leer(kArchivo), tablaEnMemoria());
    c.comprobar();
    EXPECT_EQ(entradas(), c.entradas) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(
    Puntos, PuntosAjeno,
    ::testing::Values(
        CasoAjeno{"link as maxi.pun.tmp to another file",
                  [] {
                      fs::create_directory("otro");
                      escribir("otro/notas", kAjeno);
                      fs::create_symlink("otro/notas", kTemporalFijo);
                  },
                  [] {
                      EXPECT_EQ(leer("otro/notas"), kAjeno);
                      EXPECT_EQ(fs::read_symlink(kTemporalFijo), "otro/notas");
                  },
                  {"maxi.pun", "maxi.pun.tmp", "otro"}},
        CasoAjeno{"link as maxi.pun.tmp to a file not there yet",
                  [] {
                      fs::create_directory("otro");
                      fs::create_symlink("otro/nuevo", kTemporalFijo);
                  },
                  [] {
                      EXPECT_FALSE(fs::exists("otro/nuevo"));
                      EXPECT_EQ(fs::read_symlink(kTemporalFijo), "otro/nuevo");
                  },
                  {"maxi.pun", "maxi.pun.tmp", "otro"}},
        // Writes through this one would fail: the save does not depend on it.
        CasoAjeno{"link as maxi.pun.tmp to a full device",
                  [] { fs::create_symlink("/dev/full", kTemporalFijo); },
                  [] { EXPECT_EQ(fs::read_symlink(kTemporalFijo), "/dev/full"); },
                  {"maxi.pun", "maxi.pun.tmp"}},
        CasoAjeno{"folder as maxi.pun.tmp",
                  [] { fs::create_directory(kTemporalFijo); },
                  [] { EXPECT_TRUE(fs::is_empty(kTemporalFijo)); },
                  {"maxi.pun", "maxi.pun.tmp"}},
        // Half a table under a name like the ones the save makes.
        CasoAjeno{"temporary file left by a crash",
                  [] { escribir("maxi.pun.Q7rT2x", Bytes(30, 0xAB)); },
                  [] { EXPECT_EQ(leer("maxi.pun.Q7rT2x"), Bytes(30, 0xAB)); },
                  {"maxi.pun", "maxi.pun.Q7rT2x"}}),
    nombreDeCaso);

// ---- The mode of the new file ----

// maxi.pun gets the mode a plain create gives under the player's umask, whatever the old one had.
struct CasoModo {
    const char *nombre;
    mode_t umask;
    mode_t modo;
    friend std::ostream &operator<<(std::ostream &os, const CasoModo &c) { return os << c.nombre; }
};

class PuntosModo : public PuntosMax, public ::testing::WithParamInterface<CasoModo> {};

TEST_P(PuntosModo, AsAPlainCreateUnderTheUmask)
{
    const CasoModo &c = GetParam();
    escribir(kArchivo, kViejo);
    ASSERT_EQ(chmod(kArchivo, 0400), 0);
    ponerTabla(kCinco);
    teclearNombre("ZOE");
    umask(c.umask);
    EXPECT_EQ(salidaDe([] { puntuar(11); }), "");
    EXPECT_EQ(umask(kUmask), c.umask) << "the umask is left as it was";
    struct stat visto;
    ASSERT_EQ(stat(kArchivo, &visto), 0);
    EXPECT_EQ(visto.st_mode & 07777, c.modo);
    EXPECT_EQ(leer(kArchivo), tablaEnMemoria());
}

INSTANTIATE_TEST_SUITE_P(Puntos, PuntosModo,
                         ::testing::Values(CasoModo{"umask 022", 022, 0644},
                                           CasoModo{"umask 002", 002, 0664},
                                           CasoModo{"umask 077", 077, 0600}),
                         nombreDeCaso);

// ---- A save that reaches the disk ----

// The new file is made fresh, its mode and data are flushed to the disk before the rename and the
// folder after it. A step that fails before the new file is in place is a failed save, which
// removes the file it made and nothing else; once it is in place, a folder that cannot be synced
// is not.
struct CasoDisco {
    const char *nombre;
    const char *falla;  // the call made to fail, "" for none
    std::vector<std::string> llamadas;
    bool guardada;      // the new table is in maxi.pun
    friend std::ostream &operator<<(std::ostream &os, const CasoDisco &c) { return os << c.nombre; }
};

const std::vector<std::string> kCrea = {"create maxi.pun.XXXXXX", "fdopen temp wb",
                                        "chmod temp 644"};
const std::vector<std::string> kEscribe = {"write 20", "write 48"};
const std::vector<std::string> kHastaCerrar = {"flush temp", "sync temp", "close temp"};
const std::vector<std::string> kEnSuSitio = {"rename temp maxi.pun", "sync folder"};

// The lists one after the other.
std::vector<std::string> seguidas(std::initializer_list<std::vector<std::string>> listas)
{
    std::vector<std::string> l;
    for (const std::vector<std::string> &t : listas)
        l.insert(l.end(), t.begin(), t.end());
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
    EXPECT_EQ(entradas(), kSoloTabla) << "no half-written file is left";
    EXPECT_EQ(puntosMax[4], 11);
    EXPECT_EQ(nombre(4), "ZOE");
}

const std::vector<std::string> kQuita = {"remove temp"};

INSTANTIATE_TEST_SUITE_P(
    Puntos, PuntosDisco,
    ::testing::Values(
        CasoDisco{"made fresh, data synced before the rename, the folder after", "",
                  seguidas({kCrea, kEscribe, kHastaCerrar, kEnSuSitio}), true},
        CasoDisco{"new file cannot be created", "create", {"create maxi.pun.XXXXXX fails"}, false},
        CasoDisco{"new file cannot be opened as a stream", "fdopen",
                  {"create maxi.pun.XXXXXX", "fdopen temp wb fails", "close temp", "remove temp"},
                  false},
        CasoDisco{"mode cannot be set", "chmod",
                  {"create maxi.pun.XXXXXX", "fdopen temp wb", "chmod temp 644 fails",
                   "close temp", "remove temp"},
                  false},
        CasoDisco{"write fails", "write 20",
                  seguidas({kCrea, {"write 20 fails", "close temp"}, kQuita}), false},
        CasoDisco{"flush fails", "flush",
                  seguidas({kCrea, kEscribe, {"flush temp fails", "close temp"}, kQuita}), false},
        CasoDisco{"sync of the data fails", "sync temp",
                  seguidas({kCrea, kEscribe, {"flush temp", "sync temp fails", "close temp"},
                            kQuita}),
                  false},
        CasoDisco{"close fails", "close",
                  seguidas({kCrea, kEscribe, {"flush temp", "sync temp", "close temp fails"},
                            kQuita}),
                  false},
        CasoDisco{"rename fails", "rename",
                  seguidas({kCrea, kEscribe, kHastaCerrar, {"rename temp maxi.pun fails"},
                            kQuita}),
                  false},
        CasoDisco{"sync of the folder fails after the rename", "sync folder",
                  seguidas({kCrea, kEscribe, kHastaCerrar,
                            {"rename temp maxi.pun", "sync folder fails"}}),
                  true}),
    nombreDeCaso);

// Another game in the same folder saves while this one is writing its file: each writes a file
// of its own, both saves land whole, and the one renamed last is the table that stays.
TEST_F(PuntosMax, TwoGamesSavingAtOnceWriteTheirOwnFilesAndTheLastWins)
{
    escribir(kArchivo, kViejo);
    ponerTabla(kCinco);
    teclearNombre("ZOE");
    const std::string salida = salidaDe([] {
        disco::empezar();
        disco::alLlegar("write 20", [] {
            ponerTabla({{9, 8, 7, 6, 5}, {"A", "B", "C", "D", "E", ""}});
            cola::vaciar();
            teclearNombre("OTRO");
            puntuar(99);
            fs::create_hard_link(kArchivo, "otra.pun");  // what the other game saved
        });
        puntuar(11);
        disco::parar();
    });
    EXPECT_EQ(salida, "") << "neither save failed";
    const std::vector<std::string> laOtra = {
        "create maxi.pun.XXXXXX", "fdopen temp2 wb", "chmod temp2 644", "write 20", "write 48",
        "flush temp2", "sync temp2", "close temp2", "rename temp2 maxi.pun", "sync folder"};
    EXPECT_EQ(disco::llamadas(), seguidas({kCrea, laOtra, kEscribe, kHastaCerrar, kEnSuSitio}));
    EXPECT_EQ(leer("otra.pun"),
              imagen({{99, 9, 8, 7, 6}, {"OTRO", "A", "B", "C", "D", "A"}}));
    EXPECT_EQ(leer(kArchivo),
              imagen({{50, 40, 30, 20, 11}, {"ANA", "BEA", "CARLOS", "DORA", "ZOE", ""}}));
    EXPECT_EQ(entradas(), (std::vector<std::string>{"maxi.pun", "otra.pun"}));
}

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
    EXPECT_EQ(entradas(), kSoloTabla);
    EXPECT_EQ(puntosMax[4], 11);
}

}  // namespace
