// test_camino.cpp -- the walk to the player's folder case by case, in a scratch tree whose path holds odd characters, and the words for each refusal
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "camino.h"
#include "carpeta.h"
#include "palabras.h"

namespace {

// Giving files to this id needs root, so each case that does so sets otroUsuario and is passed
// over for anyone else.
constexpr uid_t kOtro = 65534;  // nobody, the second user

// A tree of folders, links and files under a fresh folder, built before each case.
class Arbol {
public:
    // The fresh folder is raiz_; the tree itself starts one level down, at base, whose name holds
    // a space, a quote, a dollar, brackets and a non-ASCII letter, so every path in the cases runs
    // through them. A constructor returns nothing, so failures here are added, not asserted.
    Arbol()
    {
        std::string plantilla = testing::TempDir() + "kiro-camino-XXXXXX";
        // mkdtemp writes the final name over the six X's, so it gets the string's own buffer and
        // raiz_ is copied only afterwards.
        if (!mkdtemp(plantilla.data()))
            ADD_FAILURE() << "cannot make " << plantilla;
        raiz_ = plantilla;
        base = raiz_ + "/a b'$[1]ñ";
        // The empty name stands for base itself, which must exist before anything can be put in
        // it.
        carpeta("");
    }
    ~Arbol()
    {
        // The path goes through a shell, so citar has to quote it; removing raiz_ takes base and
        // all below it along.
        const std::string borrar = "rm -rf " + citar(raiz_);
        if (system(borrar.c_str()) != 0)
            ADD_FAILURE() << borrar;
    }
    // The empty name gives base without a trailing slash, so the result can be compared with a
    // path the walk reports.
    std::string en(const std::string &rel) const { return rel.empty() ? base : base + "/" + rel; }
    void carpeta(const std::string &rel, mode_t modo = 0700) const
    {
        EXPECT_EQ(mkdir(en(rel).c_str(), modo), 0) << en(rel);
        // mkdir's mode is cut by the umask: 0777 under 022 would come out 0755, and a case that
        // needs a folder open to others would test nothing. chmod sets the exact bits, the sticky
        // one included.
        EXPECT_EQ(chmod(en(rel).c_str(), modo), 0) << en(rel);
    }
    // The target is stored as written and need not exist. A relative one is read from the link's
    // own folder: "../own" in open/link leads to own at the top of the tree.
    void enlace(const std::string &rel, const std::string &destino) const
    {
        EXPECT_EQ(symlink(destino.c_str(), en(rel).c_str()), 0) << en(rel);
    }
    void archivo(const std::string &rel) const
    {
        // O_EXCL makes a name already taken a failure instead of silently reusing what is there.
        const int fd = open(en(rel).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        EXPECT_GE(fd, 0) << en(rel);
        close(fd);
    }
    void deOtro(const std::string &rel) const
    {
        // lchown changes the link itself; chown would follow it and give away the folder it leads
        // to.
        EXPECT_EQ(lchown(en(rel).c_str(), kOtro, kOtro), 0) << en(rel);
    }
    std::string base;

private:
    std::string raiz_;
};

// One walk: preparar fills a fresh tree, ruta is walked, and the rest is what must come out. On
// success donde is the folder reached with links followed, on a refusal the thing that stopped the
// walk; an empty donde or ausente is not checked.
struct CasoCamino {
    const char *nombre;
    bool otroUsuario;                       // needs a second user's files: root only
    void (*preparar)(const Arbol &a);
    const char *ruta;                       // walked, below the tree
    Tropiezo tropiezo;
    const char *donde;                      // reached or stopped at, below the tree
    // Whether the walk made the last folder itself; false for one that was there and for every
    // refusal.
    bool hecha;
    const char *ausente = "";               // what is not there afterwards: not made
};

void nada(const Arbol &) {}
// The player's folder ready made, so that a case that puts a link before it can be refused only
// for the link.
void propia(const Arbol &a)
{
    a.carpeta("own");
    a.carpeta("own/kiro");
}

const CasoCamino kCasos[] = {
    {"made, with the folders on the way", false, nada, "data/share/kiro", Tropiezo::ninguno, "data/share/kiro", true},
    {"there already", false, propia, "own/kiro", Tropiezo::ninguno, "own/kiro", false},
    {"another user's link",
     true,
     [](const Arbol &a) {
         propia(a);
         a.enlace("theirs", "own");
         a.deOtro("theirs");
     },
     "theirs/kiro", Tropiezo::enlaceAjeno, "theirs", false},
    {"the player's link in a folder others can write to",
     false,
     [](const Arbol &a) {
         propia(a);
         // Without the sticky bit anyone could swap the link for their own, so it is refused
         // although it belongs to the player; the next case differs just in that bit.
         a.carpeta("open", 0777);
         a.enlace("open/link", "../own");
     },
     "open/link/kiro", Tropiezo::enlaceExpuesto, "open/link", false},
    {"the player's link in a sticky folder",
     false,
     [](const Arbol &a) {
         propia(a);
         // In a sticky folder only the owner of an entry, the folder's owner or root may rename or
         // remove it, so the player's link there can be followed.
         a.carpeta("sticky", 01777);
         a.enlace("sticky/link", "../own");
     },
     "sticky/link/kiro", Tropiezo::ninguno, "own/kiro", false},
    {"another user's link in a sticky folder",
     true,
     [](const Arbol &a) {
         propia(a);
         a.carpeta("sticky", 01777);
         a.enlace("sticky/link", "../own");
         // The sticky bit protects the link but does not make it the player's: its owner alone
         // causes the refusal.
         a.deOtro("sticky/link");
     },
     "sticky/link/kiro", Tropiezo::enlaceAjeno, "sticky/link", false},
    {"too many links",
     false,
     [](const Arbol &a) {
         // The two links lead to each other for ever, so the walk has to give up by itself. Where
         // it does so is left unchecked.
         a.enlace("ping", "pong");
         a.enlace("pong", "ping");
     },
     "ping/kiro", Tropiezo::demasiadosEnlaces, "", false},
    {"an absolute target",
     false,
     [](const Arbol &a) {
         propia(a);
         // The target begins at the root, so the walk starts over there and passes through base's
         // odd name a second time.
         a.enlace("absolute", a.en("own"));
     },
     "absolute/kiro", Tropiezo::ninguno, "own/kiro", false},
    {"a relative target",
     false,
     [](const Arbol &a) {
         propia(a);
         a.carpeta("deep");
         // Here the last part of the path is itself the link: from deep, "../own/kiro" leads to
         // own/kiro, which is there already.
         a.enlace("deep/relative", "../own/kiro");
     },
     "deep/relative", Tropiezo::ninguno, "own/kiro", false},
    {"a dangling target: its folders are made",
     false, [](const Arbol &a) { a.enlace("dangling", "gone/deep"); }, "dangling/kiro", Tropiezo::ninguno,
     "gone/deep/kiro", true},
    {"another user's folder on the way: nothing made in it",
     true,
     [](const Arbol &a) {
         // The mode would let anyone write here, so it is the owner, not a lack of permission,
         // that must stop the walk before share is made.
         a.carpeta("theirs", 0777);
         a.deOtro("theirs");
     },
     "theirs/share/kiro", Tropiezo::carpetaAjena, "theirs", false, "theirs/share"},
    {"a missing folder left at once by ..", false, nada, "gone/../made/kiro", Tropiezo::ninguno, "made/kiro", true,
     "gone"},
    {"a missing folder left later by ..", false, nada, "gone/deeper/../../made/kiro", Tropiezo::ninguno, "made/kiro",
     true, "gone"},
    {"an existing folder left by ..", false, propia, "own/../own/kiro", Tropiezo::ninguno, "own/kiro", false},
    {"a file in the way", false, [](const Arbol &a) { a.archivo("file"); }, "file/kiro", Tropiezo::enMedio, "file",
     false},
    {"a file for the folder itself", false, [](const Arbol &a) { a.archivo("kiro"); }, "kiro", Tropiezo::enMedio,
     "kiro", false},
    {"a link to a file",
     false,
     [](const Arbol &a) {
         a.archivo("file");
         // The path reported is that of the file the link leads to, not that of the link.
         a.enlace("to-file", "file");
     },
     "to-file/kiro", Tropiezo::enMedio, "file", false},
};

class Recorrido : public testing::TestWithParam<CasoCamino> {};

// The kernel's own path for an open descriptor, read from its link under /proc; empty when that
// cannot be read. readlink adds no terminator, so the string is built from the length it returns.
std::string realDe(int fd)
{
    char real[PATH_MAX];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), real, sizeof real - 1);
    return n > 0 ? std::string(real, n) : std::string();
}

// Runs one row of kCasos in its own tree, checks what the walk reports, and then, if it succeeded,
// the folder it really holds open.
TEST_P(Recorrido, Recorrer)
{
    const CasoCamino &caso = GetParam();
    if (caso.otroUsuario && getuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    Arbol arbol;
    caso.preparar(arbol);
    const Camino c = recorrer(arbol.en(caso.ruta));
    EXPECT_EQ(c.tropiezo, caso.tropiezo);
    if (*caso.donde) {
        EXPECT_EQ(c.donde, arbol.en(caso.donde));
    }
    struct stat ausente;
    // lstat, so that even a dangling link left under the name would count as something made.
    if (*caso.ausente) {
        EXPECT_NE(lstat(arbol.en(caso.ausente).c_str(), &ausente), 0) << caso.ausente << " was made";
    }
    EXPECT_EQ(c.hecha, caso.hecha);
    // A refused walk must hand back no descriptor; the checks below need one.
    if (caso.tropiezo != Tropiezo::ninguno) {
        EXPECT_EQ(c.fd, -1);
        return;
    }
    ASSERT_GE(c.fd, 0);
    // The reported path could be right while the descriptor held another folder, so the descriptor
    // is asked as well.
    EXPECT_EQ(realDe(c.fd), arbol.en(caso.donde));
    struct stat st;
    ASSERT_EQ(fstat(c.fd, &st), 0);
    // Only a folder the walk made has its mode checked here. The mask 07777 takes in the set-id
    // and sticky bits, which must be clear too.
    if (caso.hecha) {
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
    close(c.fd);
}

// GoogleTest takes only letters, digits and underscores in these names, so "there already" becomes
// there_already. Two rows must not end up with the same name. The cast matters because isalnum is
// undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Casos, Recorrido, testing::ValuesIn(kCasos), [](const testing::TestParamInfo<CasoCamino> &i) {
    std::string n;
    for (const char *p = i.param.nombre; *p; ++p)
        n += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// A default ACL above would let another user into the folder made; it is made the player's
// alone all the same.
TEST(Camino, UnaAclPorDefectoNoPasaALaCarpetaHecha)
{
    if (system("command -v setfacl >/dev/null") != 0)
        GTEST_SKIP() << "setfacl (package acl) is not installed";
    Arbol arbol;
    arbol.carpeta("acl");
    // -d sets the default entries, which folders made inside inherit; the mask rwx keeps nobody's
    // rights from being cut down.
    const std::string poner = "setfacl -d -m u:nobody:rwx,m::rwx " + citar(arbol.en("acl"));
    ASSERT_EQ(system(poner.c_str()), 0) << poner;
    const Camino c = recorrer(arbol.en("acl/kiro"));
    ASSERT_GE(c.fd, 0);
    EXPECT_TRUE(c.hecha);
    struct stat st;
    ASSERT_EQ(fstat(c.fd, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // The mode alone is not proof: a named entry can survive behind an empty mask and still show
    // 0700. A negative answer means that the attribute is not there; the default one would pass on
    // to whatever is made inside.
    EXPECT_LT(fgetxattr(c.fd, "system.posix_acl_access", nullptr, 0), 0);
    EXPECT_LT(fgetxattr(c.fd, "system.posix_acl_default", nullptr, 0), 0);
    close(c.fd);
}

// Whatever the umask, every folder made is the player's to write, as the base directory rules
// ask: under 0277 or 0222 mkdir alone would leave them 0500.
TEST(Camino, CadaCarpetaHechaEs0700BajoCualquierUmask)
{
    for (mode_t mascara : {0277, 0222, 0077, 0}) {
        Arbol arbol;
        // The umask belongs to the whole process, so it is changed for the walk alone: the tree is
        // built before, and the old value is back before any check can leave the test.
        const mode_t antes = umask(mascara);
        const Camino c = recorrer(arbol.en("data/share/kiro"));
        umask(antes);
        ASSERT_GE(c.fd, 0) << "umask " << std::oct << mascara;
        close(c.fd);
        // The folders on the way count as much as the last one.
        for (const char *hecha : {"data", "data/share", "data/share/kiro"}) {
            struct stat st;
            ASSERT_EQ(stat(arbol.en(hecha).c_str(), &st), 0) << hecha;
            EXPECT_EQ(st.st_mode & 07777, 0700u) << hecha << " under umask " << std::oct << mascara;
        }
    }
}

// A folder of the player's made in a held one: what stands under its name decides.
struct CasoPropia {
    const char *nombre;
    bool otroUsuario;
    void (*preparar)(const Arbol &a);
    int error;  // 0: held, mode 0700
};

// Held, but only once its 0755 has been brought down to 0700.
void carpetaAbierta(const Arbol &a) { a.carpeta("c", 0755); }
void archivoConSuNombre(const Arbol &a) { a.archivo("c"); }
// The link is refused even though it leads to a folder of the player's own.
void enlaceConSuNombre(const Arbol &a) { a.carpeta("otra"); a.enlace("c", "otra"); }
void carpetaDeOtro(const Arbol &a) { a.carpeta("c"); a.deOtro("c"); }

const CasoPropia kPropias[] = {
    {"missing", false, nada, 0},
    {"there, open to others", false, carpetaAbierta, 0},
    {"a file", false, archivoConSuNombre, ENOTDIR},
    {"a link to a folder of the player's", false, enlaceConSuNombre, ENOTDIR},
    {"another user's folder", true, carpetaDeOtro, EPERM},
};

TEST(Camino, CarpetaPropia)
{
    for (const CasoPropia &caso : kPropias) {
        // GTEST_SKIP would end the whole test and report it as skipped, although the other rows
        // need no root.
        if (caso.otroUsuario && getuid() != 0)
            continue;
        Arbol arbol;
        caso.preparar(arbol);
        const int dentro = open(arbol.base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dentro, 0);
        // Cleared so that a value left over from building the tree cannot pass for the error of
        // this call.
        errno = 0;
        const int fd = carpetaPropia(dentro, "c");
        EXPECT_EQ(fd >= 0 ? 0 : errno, caso.error) << caso.nombre;
        struct stat st;
        if (fd >= 0) {
            ASSERT_EQ(fstat(fd, &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u) << caso.nombre;
            close(fd);
        }
        // Something must stand under the name in every row, the missing one included, since there
        // the call makes it.
        ASSERT_EQ(lstat(arbol.en("c").c_str(), &st), 0) << caso.nombre;
        // The row is told by its function's address: only there may a link remain, and there it
        // must.
        EXPECT_EQ(S_ISLNK(st.st_mode), caso.preparar == enlaceConSuNombre) << caso.nombre << ": left as it was";
        close(dentro);
    }
}

// The two variables as the environment would give them, null when unset.
struct CasoRuta {
    const char *xdgDataHome, *home;
    const char *ruta;  // null: no folder
};

// The base directory rules: an absolute XDG_DATA_HOME, else ~/.local/share; a relative path is
// ignored, as if unset.
const CasoRuta kRutas[] = {
    {"/data", "/home/p", "/data/kiro"},
    {"/data/", "/home/p", "/data/kiro"},
    {nullptr, "/home/p", "/home/p/.local/share/kiro"},
    {"relative/data", "/home/p", "/home/p/.local/share/kiro"},
    {nullptr, "/", "/.local/share/kiro"},
    {nullptr, "/home/p/", "/home/p/.local/share/kiro"},
    {"/", "/home/p", "/kiro"},
    {nullptr, "relative", nullptr},
    {"relative", "./home", nullptr},
    {nullptr, nullptr, nullptr},
};

TEST(Carpeta, RutaDeLaCarpeta)
{
    for (const CasoRuta &caso : kRutas) {
        std::string ruta;
        // A trailing slash must not be doubled: "/data/" gives /data/kiro, and "/" gives /kiro.
        const bool hay = rutaDeCarpeta(caso.xdgDataHome, caso.home, ruta);
        // A null pointer cannot be added to a string, so unset variables are spelled out.
        const std::string que = std::string("XDG_DATA_HOME ") + (caso.xdgDataHome ? caso.xdgDataHome : "unset") +
                                ", HOME " + (caso.home ? caso.home : "unset");
        ASSERT_EQ(hay, caso.ruta != nullptr) << que;
        if (hay) {
            EXPECT_EQ(ruta, caso.ruta) << que;
        }
    }
}

// The player's folder with the installed files beside it, and what stands under their names.
struct CasoEnlace {
    const char *nombre;
    void (*preparar)(const Arbol &a);
    Motivo motivo;
};

// A link under the installed file's name may be replaced wherever it leads; a file or a folder
// there is the player's and must stay.
const CasoEnlace kEnlaces[] = {
    {"none yet", nada, Motivo::ninguno},
    {"a link that leads elsewhere", [](const Arbol &a) { a.enlace("kiro/nave.png", "/old/nave.png"); },
     Motivo::ninguno},
    {"the player's own file", [](const Arbol &a) { a.archivo("kiro/nave.png"); }, Motivo::archivoEnMedio},
    {"the player's own folder", [](const Arbol &a) { a.carpeta("kiro/nave.png"); }, Motivo::carpetaEnMedio},
};

TEST(Carpeta, EnlazarNoDestruyeLoDelJugador)
{
    for (const CasoEnlace &caso : kEnlaces) {
        Arbol arbol;
        arbol.carpeta("datos");
        arbol.archivo("datos/nave.png");
        arbol.carpeta("kiro");
        caso.preparar(arbol);
        struct stat antes;
        // Having nothing there is fine, but any other error is not. antes is read later only in
        // the rows where something stood in the way.
        ASSERT_EQ(lstat(arbol.en("kiro/nave.png").c_str(), &antes) == 0 || errno == ENOENT, true);
        Carpeta c;
        // The folder is opened by hand, so enlazar is tested without the lock or the environment
        // that abrirCarpeta uses.
        c.fd = open(arbol.en("kiro").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        c.nombrada = c.mostrada = arbol.en("kiro");
        const Fallo f = enlazar(c, arbol.en("datos"), {"nave.png"});
        EXPECT_EQ(f.motivo, caso.motivo) << caso.nombre;
        char destino[PATH_MAX];
        const ssize_t n = readlink(arbol.en("kiro/nave.png").c_str(), destino, sizeof destino);
        if (caso.motivo == Motivo::ninguno) {
            // readlink gives -1 when there is no link; taken as 0 it yields an empty string and a
            // plain mismatch instead of an impossible length.
            EXPECT_EQ(std::string(destino, std::max<ssize_t>(n, 0)), arbol.en("datos/nave.png")) << caso.nombre;
        } else {
            struct stat despues;
            ASSERT_EQ(lstat(arbol.en("kiro/nave.png").c_str(), &despues), 0) << caso.nombre;
            // The same inode shows that the player's entry was not removed and another put in its
            // place.
            EXPECT_EQ(despues.st_ino, antes.st_ino) << caso.nombre << ": replaced";
            EXPECT_EQ(f.archivo, "nave.png") << caso.nombre;
            EXPECT_NE(enPalabras(f, c).find("named nave.png"), std::string::npos) << enPalabras(f, c);
        }
        close(c.fd);
    }
}

// A second game in one folder would write its table over the first one's.
TEST(Carpeta, UnJuegoALaVezPorCarpeta)
{
    Arbol arbol;
    // abrirCarpeta finds the folder through the environment, so this keeps the test inside its own
    // tree and away from the real one.
    setenv("XDG_DATA_HOME", arbol.base.c_str(), 1);
    Carpeta primera, segunda;
    ASSERT_EQ(abrirCarpeta(primera, arbol.en("datos")).motivo, Motivo::ninguno);
    // Both attempts come from one process, so the lock has to belong to the open file: POSIX
    // record locks, held per process, would let the second one in.
    const Fallo f = abrirCarpeta(segunda, arbol.en("datos"));
    EXPECT_EQ(f.motivo, Motivo::ocupada);
    EXPECT_NE(enPalabras(f, segunda).find("another game is running"), std::string::npos);
    close(segunda.fd);
    close(primera.fd);
    Carpeta tercera;
    // Closing the descriptors is all that ends a game here, and it must be enough to free the
    // folder.
    EXPECT_EQ(abrirCarpeta(tercera, arbol.en("datos")).motivo, Motivo::ninguno) << "the lock outlived the game";
    close(tercera.fd);
    unsetenv("XDG_DATA_HOME");
}

struct CasoPalabras {
    const char *nombre;
    Fallo fallo;
    const char *dice;     // in the line
    const char *noDice;   // not in it ("" for nothing)
};

// A failure as the walk would report it, put together without touching the disk, so errors that
// are hard to provoke can be worded too.
Fallo delCamino(Tropiezo t, int error, const char *donde)
{
    Fallo f;
    f.motivo = Motivo::camino;
    f.camino.tropiezo = t;
    f.camino.error = error;
    f.camino.donde = donde;
    return f;
}

// Advice to set XDG_DATA_HOME belongs with EACCES, where another folder helps, and not with EMFILE
// or ENOMEM, where it would not. The link rows check that the words change when the link is the
// game folder itself, /d/kiro, and not a folder above it.
const CasoPalabras kPalabras[] = {
    {"too many open files", delCamino(Tropiezo::entrar, EMFILE, "/d/kiro"), "(Too many open files)", "XDG_DATA_HOME"},
    {"no room in the kernel", delCamino(Tropiezo::hacer, ENOMEM, "/d/kiro"), "cannot make the folder", "XDG_DATA_HOME"},
    {"no permission", delCamino(Tropiezo::hacer, EACCES, "/d"), "set XDG_DATA_HOME to a folder you can write", ""},
    {"another user's link on the way", delCamino(Tropiezo::enlaceAjeno, 0, "/d"),
     "the link /d belongs to another user", "your game folder /d/kiro belongs"},
    {"another user's link for the folder", delCamino(Tropiezo::enlaceAjeno, 0, "/d/kiro"),
     "your game folder /d/kiro is a link that belongs to another user", ""},
    {"a link anyone could have put there", delCamino(Tropiezo::enlaceExpuesto, 0, "/d"),
     "lies in a folder others can write", ""},
    {"another user's folder on the way", delCamino(Tropiezo::carpetaAjena, 0, "/home/other"),
     "/home/other belongs to another user", ""},
    {"a file on the way", delCamino(Tropiezo::enMedio, ENOTDIR, "/d"), "/d is not a folder", ""},
};

TEST(Carpeta, CadaRechazoEnUnaLinea)
{
    Carpeta c;
    c.nombrada = c.mostrada = "/d/kiro";
    for (const CasoPalabras &caso : kPalabras) {
        const std::string linea = enPalabras(caso.fallo, c);
        EXPECT_NE(linea.find(caso.dice), std::string::npos) << caso.nombre << ": " << linea;
        // An empty string is found at position 0 of any line, so without this guard the rows that
        // forbid nothing would fail.
        if (*caso.noDice) {
            EXPECT_EQ(linea.find(caso.noDice), std::string::npos) << caso.nombre << ": " << linea;
        }
        // No newline is allowed anywhere, not even at the end.
        EXPECT_EQ(linea.find('\n'), std::string::npos) << caso.nombre;
    }
}

}  // namespace
