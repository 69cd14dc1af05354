// lanzador.cpp -- the kiro launcher: makes the player's folder ready and supervises the game in it
//
// Built twice: as the installed `kiro`, which runs the installed game in the player's own folder
// under the XDG data home, and (KIRO_EN_SITIO) as the supervisor play.sh runs the built game
// through, in the folder it is started in. Either way the game is its child, its output comes
// through a pipe, and the end signals are read in the one loop below.
#include "lanzador.h"
#include "presentacion.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Words and values

#ifdef KIRO_EN_SITIO
static const char kQuien[] = "play.sh";
#else
static const char kQuien[] = "kiro";
#endif

static constexpr int kEstadoSdl = 1;       // the game's own: SDL, the window or the mixer failed
static constexpr int kEstadoPreparar = 3;  // the installed game or the player's folder is not usable
static constexpr int kEstadoSinJuego = 127;

static const char kPantallaAbierta[] = "Profundidad bit=";  // the game's first line, once its window is open
static const char kFalloMezclador[] = "Error SDL Mixer_Init:";  // its last, without a line end
#ifdef KIRO_EN_SITIO
static const char kPistaMuda[] = "cd build && SDL_AUDIODRIVER=dummy ./kiro";
#endif

// A game that has not ended this long after the first end signal is killed: its save is whole
// or not at all, so nothing is lost.
static constexpr int kGraciaMs = 2000;
// Once the game has gone, what it wrote is still read while the pipe gives it this fast.
static constexpr int kDrenajeMs = 200;

static void decirV(const char *formato, va_list args)
{
    char linea[1024];
    int n = snprintf(linea, sizeof linea, "%s: ", kQuien);
    vsnprintf(linea + n, sizeof linea - n - 1, formato, args);
    n = static_cast<int>(strlen(linea));
    linea[n++] = '\n';
    if (write(STDERR_FILENO, linea, n) < 0) {
        // A closed or full standard error is no reason to stop.
    }
}

// One line on standard error.
__attribute__((format(printf, 1, 2))) static void decir(const char *formato, ...)
{
    va_list args;
    va_start(args, formato);
    decirV(formato, args);
    va_end(args);
}

// One line on standard error, then the end with STATUS.
__attribute__((noreturn, format(printf, 2, 3))) static void salir(int estado, const char *formato, ...)
{
    va_list args;
    va_start(args, formato);
    decirV(formato, args);
    va_end(args);
    exit(estado);
}

std::string citar(const std::string &valor)
{
    static const char kLlano[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:,+=@%-";
    if (!valor.empty() && valor.find_first_not_of(kLlano) == std::string::npos)
        return valor;
    std::string c = "'";
    for (char ch : valor)
        c += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return c + "'";
}

std::string describir(const char *nombre)
{
    const char *v = getenv(nombre);
    return v ? std::string(nombre) + "=" + citar(v) : std::string(nombre) + " unset";
}

static bool puesta(const char *nombre)
{
    const char *v = getenv(nombre);
    return v && *v;
}

// ---------------------------------------------------------------------------------------------
// Signals: the four that end the game, read with the game's end (SIGCHLD) in one loop

static constexpr int kSenalesFin[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

static sigset_t gMascaraOriginal;      // the caller's, given back to the game
static struct sigaction gPipeOriginal;  // the caller's SIGPIPE and SIGCHLD, given back too
static struct sigaction gHijoOriginal;
static int gSenales = -1;               // signalfd of the end signals not ignored, and SIGCHLD
static int gSenal = 0;                  // the first end signal that came
static timespec gPlazo;                 // when the game is killed after it

// A signal ignored when the launcher starts (nohup, a script's &) stays ignored, by the launcher
// and the game: it is left out of the set read here, and exec keeps it ignored.
static void vigilarSenales()
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSenalesFin) {
        struct sigaction antes;
        sigaction(s, nullptr, &antes);
        if (antes.sa_handler != SIG_IGN)
            sigaddset(&set, s);
    }
    sigaddset(&set, SIGCHLD);
    struct sigaction porDefecto = {}, ignorar = {};
    porDefecto.sa_handler = SIG_DFL;
    ignorar.sa_handler = SIG_IGN;
    // An ignored SIGCHLD would take the game's status away; a reader gone must not end us.
    sigaction(SIGCHLD, &porDefecto, &gHijoOriginal);
    sigaction(SIGPIPE, &ignorar, &gPipeOriginal);
    sigprocmask(SIG_BLOCK, &set, &gMascaraOriginal);
    gSenales = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (gSenales < 0) {
        salir(kEstadoPreparar, "cannot watch for signals: %s", strerror(errno));
    }
}

static long msHasta(const timespec &t)
{
    timespec ahora;
    clock_gettime(CLOCK_MONOTONIC, &ahora);
    return (t.tv_sec - ahora.tv_sec) * 1000 + (t.tv_nsec - ahora.tv_nsec) / 1000000;
}

// Reads what signals came; each end signal is passed on to the game, once it runs. Returns true
// when SIGCHLD was among them.
static bool leerSenales(pid_t juego)
{
    bool hijo = false;
    signalfd_siginfo info;
    while (read(gSenales, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        const int s = static_cast<int>(info.ssi_signo);
        if (s == SIGCHLD) {
            hijo = true;
            continue;
        }
        if (gSenal == 0) {
            gSenal = s;
            clock_gettime(CLOCK_MONOTONIC, &gPlazo);
            gPlazo.tv_sec += kGraciaMs / 1000;
            gPlazo.tv_nsec += (kGraciaMs % 1000) * 1000000L;
            if (gPlazo.tv_nsec >= 1000000000L) {
                gPlazo.tv_sec += 1;
                gPlazo.tv_nsec -= 1000000000L;
            }
        }
        if (juego > 0)
            kill(juego, s);
    }
    return hijo;
}

// Ends the launcher by the signal that ended the game, so a caller sees an interruption and a
// shell loop stops.
[[noreturn]] static void terminarPorSenal()
{
    if (gSenal == SIGQUIT) {
        const rlimit sinVolcado = {0, 0};
        setrlimit(RLIMIT_CORE, &sinVolcado);
    }
    signal(gSenal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, gSenal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(gSenal);
    _exit(128 + gSenal);
}

// ---------------------------------------------------------------------------------------------
// The game's output: copied on as it comes, and kept in part to see how the game ended

static constexpr size_t kInicioGuardado = 4096;  // holds the depth line, the game's first
static constexpr size_t kTopePendiente = 65536;  // unread by a full standard output
static constexpr size_t kTrozo = 4096;           // what a ready pipe takes without blocking

struct Salida {
    std::string inicio;     // the first bytes of this run
    std::string cola;       // its last bytes
    std::string pendiente;  // not yet written on
    bool cerrada = false;   // standard output is gone: the rest is dropped
};

static void guardar(Salida &s, const char *datos, size_t n)
{
    if (s.inicio.size() < kInicioGuardado)
        s.inicio.append(datos, std::min(n, kInicioGuardado - s.inicio.size()));
    s.cola.append(datos, n);
    const size_t kCola = sizeof kFalloMezclador;
    if (s.cola.size() > kCola)
        s.cola.erase(0, s.cola.size() - kCola);
    if (!s.cerrada)
        s.pendiente.append(datos, n);
}

static void escribir(Salida &s)
{
    const ssize_t n = write(STDOUT_FILENO, s.pendiente.data(), std::min(s.pendiente.size(), kTrozo));
    if (n >= 0) {
        s.pendiente.erase(0, n);
    } else if (errno != EINTR && errno != EAGAIN) {
        s.cerrada = true;
        s.pendiente.clear();
    }
}

static bool termina(const std::string &texto, const char *fin)
{
    const size_t n = strlen(fin);
    return texto.size() >= n && texto.compare(texto.size() - n, n, fin) == 0;
}

// ---------------------------------------------------------------------------------------------
// Running the game

#ifdef KIRO_PASOS
// The test build stops itself at the step KIRO_PASO names, so a test can swap things under it.
static void paso(const char *nombre)
{
    const char *parar = getenv("KIRO_PASO");
    if (parar && strcmp(parar, nombre) == 0)
        raise(SIGSTOP);
}
#else
static void paso(const char *) {}
#endif

static const char kStdbuf[] = "/usr/bin/stdbuf";  // coreutils: the game's output unbuffered

// In the child: the game, in the checked folder, with the caller's signals and mask.
[[noreturn]] static void empezarJuego(int carpeta, const std::string &juego, int tubo, pid_t padre)
{
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != padre)
        _exit(kEstadoSinJuego);
    if (dup2(tubo, STDOUT_FILENO) < 0 || fchdir(carpeta) != 0) {
        decir("cannot start the game: %s", strerror(errno));
        _exit(kEstadoSinJuego);
    }
    sigaction(SIGPIPE, &gPipeOriginal, nullptr);
    sigaction(SIGCHLD, &gHijoOriginal, nullptr);
    sigprocmask(SIG_SETMASK, &gMascaraOriginal, nullptr);
    if (access(kStdbuf, X_OK) == 0)
        execl(kStdbuf, kStdbuf, "-o0", juego.c_str(), static_cast<char *>(nullptr));
    execl(juego.c_str(), juego.c_str(), static_cast<char *>(nullptr));
    decir("cannot start the game %s: %s", juego.c_str(), strerror(errno));
    _exit(kEstadoSinJuego);
}

// Runs the game to its end and gives its wait status. A signal that came before it starts
// ends the launcher instead.
static int jugar(int carpeta, const std::string &juego, Salida &salida)
{
    leerSenales(0);
    if (gSenal)
        terminarPorSenal();
    int tubo[2];
    if (pipe2(tubo, O_CLOEXEC) != 0) {
        salir(kEstadoPreparar, "cannot make a pipe for the game's output: %s", strerror(errno));
    }
    paso("juego");
    const pid_t padre = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        salir(kEstadoPreparar, "cannot start the game: %s", strerror(errno));
    }
    if (pid == 0)
        empezarJuego(carpeta, juego, tubo[1], padre);
    close(tubo[1]);
    salida.inicio.clear();
    salida.cola.clear();

    int estado = 0;
    bool vivo = true, abierto = true, matado = false;
    while (vivo || abierto) {
        pollfd fds[3] = {{gSenales, POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLOUT, 0}};
        if (abierto && salida.pendiente.size() < kTopePendiente)
            fds[1].fd = tubo[0];
        if (!salida.pendiente.empty())
            fds[2].fd = STDOUT_FILENO;
        int espera = -1;
        if (!vivo)
            espera = kDrenajeMs;
        else if (gSenal && !matado)
            espera = static_cast<int>(std::max(0L, msHasta(gPlazo)));
        const int listos = poll(fds, 3, espera);
        if (listos < 0 && errno != EINTR) {
            decir("cannot watch the game: %s", strerror(errno));
            kill(pid, SIGKILL);
        }
        if (listos == 0 && !vivo)
            break;
        if (leerSenales(vivo ? pid : 0) && vivo && waitpid(pid, &estado, WNOHANG) == pid)
            vivo = false;
        if (vivo && gSenal && !matado && msHasta(gPlazo) <= 0) {
            kill(pid, SIGKILL);
            matado = true;
        }
        if (fds[1].revents) {
            char datos[kTrozo];
            const ssize_t n = read(tubo[0], datos, sizeof datos);
            if (n > 0)
                guardar(salida, datos, n);
            else if (n == 0 || errno != EINTR)
                abierto = false;
        }
        if (fds[2].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            salida.cerrada = true;
            salida.pendiente.clear();
        } else if (fds[2].revents & POLLOUT) {
            escribir(salida);
        }
    }
    close(tubo[0]);
    if (vivo)
        waitpid(pid, &estado, 0);
    return estado;
}

// What is still unwritten goes on before the launcher ends; a signal meanwhile ends it at once.
static void vaciar(Salida &salida)
{
    while (!salida.pendiente.empty() && !salida.cerrada) {
        pollfd fds[2] = {{gSenales, POLLIN, 0}, {STDOUT_FILENO, POLLOUT, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        leerSenales(0);
        if (gSenal)
            terminarPorSenal();
        if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL))
            return;
        if (fds[1].revents & POLLOUT)
            escribir(salida);
    }
}

// The player's terminal holds the game's unfinished line; ours start on a line of their own.
static void terminarLinea(const Salida &salida, bool enLaSalida)
{
    if (salida.cola.empty() || salida.cola.back() == '\n')
        return;
    struct stat fuera, errores;
    if (!enLaSalida && (fstat(STDOUT_FILENO, &fuera) != 0 || fstat(STDERR_FILENO, &errores) != 0 ||
                        fuera.st_dev != errores.st_dev || fuera.st_ino != errores.st_ino))
        return;
    if (write(enLaSalida ? STDOUT_FILENO : STDERR_FILENO, "\n", 1) < 0) {
        // Nobody reads it.
    }
}

// ---------------------------------------------------------------------------------------------
// Why the game could not open its window

static const char kSocketsX[] = "/tmp/.X11-unix/X";
static constexpr int kPuertoX = 6000;
static constexpr int kEsperaTcpMs = 2000;

bool leerPantallaX(const std::string &display, std::string &host, int &numero)
{
    const size_t dos = display.rfind(':');
    if (dos == std::string::npos)
        return false;
    host = display.substr(0, dos);
    const std::string resto = display.substr(dos + 1);
    const size_t punto = resto.find('.');
    const std::string cifras = resto.substr(0, punto);
    if (cifras.empty() || cifras.size() > 5 || cifras.find_first_not_of("0123456789") != std::string::npos)
        return false;
    numero = std::stoi(cifras);
    return true;
}

static bool esSocket(const std::string &ruta)
{
    struct stat st;
    return stat(ruta.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

static bool conectaTcp(const std::string &host, int puerto)
{
    addrinfo pide = {}, *lista = nullptr;
    pide.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(host.c_str(), std::to_string(puerto).c_str(), &pide, &lista) != 0)
        return false;
    bool conecta = false;
    for (addrinfo *a = lista; a && !conecta; a = a->ai_next) {
        const int s = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0)
            continue;
        if (connect(s, a->ai_addr, a->ai_addrlen) == 0) {
            conecta = true;
        } else if (errno == EINPROGRESS) {
            pollfd p = {s, POLLOUT, 0};
            int error = 0;
            socklen_t largo = sizeof error;
            conecta = poll(&p, 1, kEsperaTcpMs) == 1 &&
                      getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &largo) == 0 && error == 0;
        }
        close(s);
    }
    freeaddrinfo(lista);
    return conecta;
}

static bool waylandAlcanzable()
{
    const char *w = getenv("WAYLAND_DISPLAY");
    if (!w || !*w)
        return false;
    if (w[0] == '/')
        return esSocket(w);
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    return runtime && esSocket(std::string(runtime) + "/" + w);
}

// True when the Wayland socket or the X server that the environment names is there to reach.
static bool pantallaAlcanzable()
{
    if (waylandAlcanzable())
        return true;
    std::string host;
    int numero;
    if (!puesta("DISPLAY") || !leerPantallaX(getenv("DISPLAY"), host, numero))
        return false;
    if (host.empty() || host == "unix")
        return esSocket(kSocketsX + std::to_string(numero));
    return conectaTcp(host, kPuertoX + numero);
}

// The driver the player chose, read before the launcher chooses one itself.
static bool gDriverDelJugador;
static bool gPedimosWayland;

// Says in one line why the window or the sound could not be opened, as the output shows it.
static void explicar(const Salida &salida)
{
    std::string pantallas = describir("DISPLAY") + ", " + describir("WAYLAND_DISPLAY");
    if (gDriverDelJugador)
        pantallas += ", " + describir("SDL_VIDEODRIVER");
    terminarLinea(salida, false);
    // Without a display SDL may have opened a screen in a fallback driver nobody sees.
    if (!gDriverDelJugador && !pantallaAlcanzable()) {
        decir("no display reachable (%s), so kiro has no window to open; start it from a "
              "terminal on the desktop, or log in with ssh -X", pantallas.c_str());
    } else if (salida.inicio.find(kPantallaAbierta) == std::string::npos) {
        if (gPedimosWayland)
            decir("kiro could not open its window on Wayland (%s): the SDL 1.2 it runs on may have no "
                  "Wayland driver (Debian 12's has none), and XWayland needs DISPLAY, which is unset",
                  pantallas.c_str());
        else
            decir("kiro could not open its window (%s); SDL's messages, if any, are above", pantallas.c_str());
    }
#ifdef KIRO_EN_SITIO
    // The installed kiro starts the game again without sound instead.
    if (termina(salida.cola, kFalloMezclador)) {
        std::string sonido = describir("SDL_AUDIODRIVER");
        if (getenv("AUDIODEV"))
            sonido += ", " + describir("AUDIODEV");
        decir("kiro could not open a sound device (%s); to play without sound: %s", sonido.c_str(), kPistaMuda);
    }
#endif
}

// ---------------------------------------------------------------------------------------------
// The installed game and the player's folder

#ifndef KIRO_EN_SITIO

static constexpr int kEstadoUso = 2;
static const char kSonidoMudo[] = "dummy";  // the silent driver of the game's second start
static const char kUso[] = "usage: kiro [--help | --version]";
static const char kPrograma[] = "kiro";
static const char kCarpetaJugador[] = "kiro";
static const char kDatosLocales[] = ".local/share";
static constexpr mode_t kSoloMio = 0700;
static constexpr mode_t kEscribenOtros = S_IWGRP | S_IWOTH;
static constexpr int kEnlacesMax = 40;

static void ayuda()
{
    printf("%s\n"
           "Starts kiro, a small arcade shooter, in your own game folder, where your high scores live.\n"
           "  --help     print this help and exit\n"
           "  --version  print the version and exit\n"
           "The controls, files and exit statuses are in its manual: man 6 kiro\n",
           kUso);
}

static void leerArgumentos(int argc, char **argv)
{
    if (argc == 1)
        return;
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        ayuda();
        exit(0);
    }
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        printf("kiro %s\n", KIRO_VERSION);
        exit(0);
    }
    if (argc == 2)
        decir("unknown argument: %s", argv[1]);
    else
        decir("too many arguments");
    fprintf(stderr, "%s\n", kUso);
    exit(kEstadoUso);
}

// Without a display SDL 1.2 falls back to a text-mode driver, and the game would run unseen.
// With one kind of display alone SDL is asked for its driver, so a display that cannot be
// reached, or an SDL that cannot speak Wayland, fails at once; with both, SDL chooses.
static void elegirVideo()
{
    gDriverDelJugador = puesta("SDL_VIDEODRIVER");
    if (gDriverDelJugador)
        return;
    const bool x = puesta("DISPLAY"), wayland = puesta("WAYLAND_DISPLAY");
    if (!x && !wayland) {
        salir(kEstadoSdl, "no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set "
              "(SDL_VIDEODRIVER chooses a driver yourself)");
    }
    if (!wayland)
        setenv("SDL_VIDEODRIVER", "x11", 1);
    else if (!x) {
        setenv("SDL_VIDEODRIVER", "wayland", 1);
        gPedimosWayland = true;
    }
}

static std::string carpetaDe(const std::string &ruta)
{
    const size_t barra = ruta.rfind('/');
    return barra == std::string::npos ? "." : barra == 0 ? "/" : ruta.substr(0, barra);
}

static bool realPath(const std::string &ruta, std::string &real)
{
    char *r = realpath(ruta.c_str(), nullptr);
    if (!r)
        return false;
    real = r;
    free(r);
    return true;
}

struct Instalado {
    std::string juego;  // the game program
    std::string datos;  // the folder of its run-time files
};

// The installed folders are found from the launcher's own, so a staged or moved install works.
static Instalado buscarInstalado()
{
    std::string yo, aqui;
    if (!realPath("/proc/self/exe", yo)) {
        salir(kEstadoPreparar, "cannot find where kiro is installed: %s", strerror(errno));
    }
    aqui = carpetaDe(yo);
    auto desde = [&aqui](const char *ruta) { return ruta[0] == '/' ? std::string(ruta) : aqui + "/" + ruta; };
    Instalado i;
    std::string juegos;
    if (!realPath(desde(KIRO_A_JUEGO), juegos) || !realPath(desde(KIRO_A_DATOS), i.datos) ||
        access((juegos + "/" + kPrograma).c_str(), X_OK) != 0) {
        salir(kEstadoPreparar, "the installed game is missing: looked for %s/%s and %s from %s", KIRO_A_JUEGO, kPrograma,
              KIRO_A_DATOS, aqui.c_str());
    }
    i.juego = juegos + "/" + kPrograma;
    return i;
}

static std::vector<std::string> archivosDelJuego()
{
    std::vector<std::string> v;
    const std::string todos = KIRO_ARCHIVOS;
    for (size_t i = 0; i < todos.size();) {
        const size_t fin = std::min(todos.find(' ', i), todos.size());
        if (fin > i)
            v.push_back(todos.substr(i, fin - i));
        i = fin + 1;
    }
    return v;
}

static void comprobarDatos(const Instalado &i, const std::vector<std::string> &archivos)
{
    for (const std::string &a : archivos) {
        const std::string ruta = i.datos + "/" + a;
        struct stat st;
        if (stat(ruta.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(ruta.c_str(), R_OK) != 0)
            salir(kEstadoPreparar, "the installed game is incomplete: %s is missing or unreadable; install kiro again",
                  ruta.c_str());
    }
}

static std::string casaDeDatos()
{
    // The base directory rules ask for an absolute XDG_DATA_HOME; any other is ignored.
    const char *xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char *home = getenv("HOME");
    if (!home || !*home) {
        salir(kEstadoPreparar, "neither XDG_DATA_HOME nor HOME is set, so there is no folder for your high scores");
    }
    return std::string(home) + "/" + kDatosLocales;
}

// A link found on the way is followed only where no one but its owner, root or the player could
// have put it: in a folder of theirs that no one else may write, or in a sticky one.
static bool enlaceFiable(int carpeta, const struct stat &enlace, bool elUltimo)
{
    struct stat st;
    if (fstat(carpeta, &st) != 0)
        return false;
    const uid_t yo = getuid();
    const bool dueno = enlace.st_uid == yo || (!elUltimo && enlace.st_uid == 0);
    const bool carpetaCerrada = (st.st_uid == yo || st.st_uid == 0) &&
                                ((st.st_mode & kEscribenOtros) == 0 || (st.st_mode & S_ISVTX));
    return dueno && carpetaCerrada;
}

struct Carpeta {
    int fd = -1;
    std::string nombrada;  // as the player names it
    std::string mostrada;  // the same, with where its links lead
    bool hecha = false;    // made by this start
};

static std::vector<std::string> partes(const std::string &ruta)
{
    std::vector<std::string> v;
    for (size_t i = 0; i < ruta.size();) {
        const size_t fin = std::min(ruta.find('/', i), ruta.size());
        if (fin > i && ruta.compare(i, fin - i, ".") != 0)
            v.push_back(ruta.substr(i, fin - i));
        i = fin + 1;
    }
    return v;
}

// Reaches the player's folder one component at a time, each opened without following a link
// and held by its descriptor, making what is missing with mode 0700 (the base directory rules).
static Carpeta abrirCarpetaJugador()
{
    Carpeta c;
    c.nombrada = casaDeDatos() + "/" + kCarpetaJugador;
    std::vector<std::string> quedan = partes(c.nombrada);
    int fd = open(c.nombrada[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int enlaces = 0;
    bool siguioEnlace = false;
    while (fd >= 0 && !quedan.empty()) {
        const std::string nombre = quedan.front();
        quedan.erase(quedan.begin());
        const bool ultimo = quedan.empty();
        if (ultimo && !siguioEnlace)
            paso("casa");
        int siguiente = openat(fd, nombre.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (siguiente < 0 && errno == ENOENT) {
            if (mkdirat(fd, nombre.c_str(), kSoloMio) != 0 && errno != EEXIST)
                salir(kEstadoPreparar, "cannot make the folder for your high scores, %s; set XDG_DATA_HOME to a "
                            "folder you can write (%s)", c.nombrada.c_str(), strerror(errno));
            c.hecha = ultimo;
            siguiente = openat(fd, nombre.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (siguiente < 0 && (errno == ELOOP || errno == ENOTDIR)) {
            struct stat enlace;
            char destino[PATH_MAX];
            ssize_t largo;
            if (fstatat(fd, nombre.c_str(), &enlace, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(enlace.st_mode)) {
                if (!enlaceFiable(fd, enlace, ultimo))
                    salir(kEstadoPreparar, "your game folder %s belongs to another user; set XDG_DATA_HOME to a "
                                "folder of your own", c.nombrada.c_str());
                if (++enlaces > kEnlacesMax ||
                    (largo = readlinkat(fd, nombre.c_str(), destino, sizeof destino - 1)) <= 0)
                    salir(kEstadoPreparar, "cannot enter the folder for your high scores, %s; set XDG_DATA_HOME "
                                "to a folder of your own", c.nombrada.c_str());
                destino[largo] = 0;
                std::vector<std::string> mas = partes(destino);
                quedan.insert(quedan.begin(), mas.begin(), mas.end());
                siguioEnlace = true;
                if (destino[0] == '/') {
                    close(fd);
                    fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                }
                continue;
            }
            errno = ENOTDIR;
        }
        if (siguiente < 0) {
            if (errno == ENOTDIR || errno == ENOENT || errno == EEXIST)
                salir(kEstadoPreparar, "cannot make the folder for your high scores, %s; set XDG_DATA_HOME to a "
                            "folder you can write (%s)", c.nombrada.c_str(), strerror(errno));
            salir(kEstadoPreparar, "cannot enter the folder for your high scores, %s; set XDG_DATA_HOME to a "
                        "folder of your own (%s)", c.nombrada.c_str(), strerror(errno));
        }
        close(fd);
        fd = siguiente;
    }
    if (fd < 0)
        salir(kEstadoPreparar, "cannot enter the folder for your high scores, %s; set XDG_DATA_HOME to a folder "
                    "of your own (%s)", c.nombrada.c_str(), strerror(errno));
    c.fd = fd;
    c.mostrada = c.nombrada;
    std::string real;
    if (siguioEnlace && realPath("/proc/self/fd/" + std::to_string(fd), real) && real != c.nombrada)
        c.mostrada += " (which leads to " + real + ")";
    return c;
}

// The folder held is the player's alone: theirs, and no one else may write in it (an ACL that
// lets others write shows as the group's write bit, its mask). A folder just made is set so.
static void comprobarCarpeta(Carpeta &c, const Instalado &i)
{
    paso("carpeta");
    struct stat st, datos;
    if (fstat(c.fd, &st) != 0)
        salir(kEstadoPreparar, "cannot look at the folder for your high scores, %s", c.mostrada.c_str());
    if (stat(i.datos.c_str(), &datos) == 0 && datos.st_dev == st.st_dev && datos.st_ino == st.st_ino)
        salir(kEstadoPreparar, "your game folder %s is the installed game's own folder; set XDG_DATA_HOME to "
                    "another folder", c.mostrada.c_str());
    if (st.st_uid != getuid())
        salir(kEstadoPreparar, "your game folder %s belongs to another user; set XDG_DATA_HOME to a folder of "
                    "your own", c.mostrada.c_str());
    if (c.hecha) {
        // A default ACL above may have given others a way in; the folder made here has none.
        fremovexattr(c.fd, "system.posix_acl_access");
        fremovexattr(c.fd, "system.posix_acl_default");
        if (fchmod(c.fd, kSoloMio) != 0)
            salir(kEstadoPreparar, "cannot make the folder for your high scores, %s, yours alone; set "
                        "XDG_DATA_HOME to a folder you can write (%s)", c.mostrada.c_str(), strerror(errno));
    } else if (st.st_mode & kEscribenOtros) {
        salir(kEstadoPreparar, "your game folder %s can be written by other users; take that away (chmod go-w) "
                    "or set XDG_DATA_HOME to a folder of your own", c.mostrada.c_str());
    }
}

// A fresh name beside the final one, never found there before.
static std::string nombreNuevo(const std::string &archivo)
{
    // Should the kernel give no random bytes, the clock's do: a name taken is drawn again.
    unsigned char azar[8];
    if (getrandom(azar, sizeof azar, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof azar)) {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        memcpy(azar, &t.tv_nsec, std::min(sizeof azar, sizeof t.tv_nsec));
    }
    std::string n = "." + archivo + ".";
    static const char kHex[] = "0123456789abcdef";
    for (unsigned char b : azar) {
        n += kHex[b >> 4];
        n += kHex[b & 15];
    }
    return n;
}

// A folder is never entered or replaced: the player moves it.
[[noreturn]] static void hayCarpeta(const Carpeta &c, const std::string &archivo)
{
    salir(kEstadoPreparar, "your game folder %s holds a folder named %s where the game's file goes; move it away",
          c.mostrada.c_str(), archivo.c_str());
}

// Each run-time file is a link into the installed folder, renewed when it leads elsewhere (an
// upgrade, a move) by a fresh link renamed over it: nothing found under the name is opened,
// followed or written through, and a complete folder needs no writing. maxi.pun is left alone.
static void enlazar(const Carpeta &c, const Instalado &i, const std::vector<std::string> &archivos)
{
    paso("comprobada");
    for (const std::string &a : archivos) {
        const std::string destino = i.datos + "/" + a;
        struct stat st;
        if (fstatat(c.fd, a.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(st.st_mode)) {
                char ahora[PATH_MAX];
                const ssize_t n = readlinkat(c.fd, a.c_str(), ahora, sizeof ahora);
                if (n >= 0 && destino.compare(0, std::string::npos, ahora, n) == 0)
                    continue;
            } else if (S_ISDIR(st.st_mode)) {
                hayCarpeta(c, a);
            }
        }
        std::string nuevo;
        int hecho;
        do {
            nuevo = nombreNuevo(a);
            hecho = symlinkat(destino.c_str(), c.fd, nuevo.c_str());
        } while (hecho != 0 && errno == EEXIST);
        if (hecho == 0) {
            paso("enlace");
            hecho = renameat(c.fd, nuevo.c_str(), c.fd, a.c_str());
            if (hecho != 0) {
                const int e = errno;
                unlinkat(c.fd, nuevo.c_str(), 0);
                errno = e;
            }
        }
        if (hecho != 0) {
            if (errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST)
                hayCarpeta(c, a);
            salir(kEstadoPreparar, "cannot place the game's files in %s; it must be a folder you can write (%s)",
                  c.mostrada.c_str(), strerror(errno));
        }
    }
}

#endif  // !KIRO_EN_SITIO

// ---------------------------------------------------------------------------------------------
// set-up, start, loop, end

// Standard streams closed by the caller would be taken by the launcher's own files.
static void abrirEstandar()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", O_RDWR) != fd)
            exit(kEstadoPreparar);
}

static int estadoDe(int estado)
{
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
}

int main(int argc, char **argv)
{
    abrirEstandar();
    vigilarSenales();
#ifdef KIRO_EN_SITIO
    (void)argc;
    (void)argv;
    gDriverDelJugador = getenv("SDL_VIDEODRIVER") != nullptr;
    const int carpeta = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (carpeta < 0)
        salir(kEstadoPreparar, "cannot open the game's folder: %s", strerror(errno));
    const std::string juego = "./kiro";
#else
    leerArgumentos(argc, argv);
    elegirVideo();
    const Instalado instalado = buscarInstalado();
    const std::vector<std::string> archivos = archivosDelJuego();
    comprobarDatos(instalado, archivos);
    Carpeta c = abrirCarpetaJugador();
    comprobarCarpeta(c, instalado);
    enlazar(c, instalado, archivos);
    const int carpeta = c.fd;
    const std::string &juego = instalado.juego;
#endif

    // Where OpenGL could only be drawn in software, SDL shows the frames without it.
    elegirPresentacion();
    Salida salida;
    int estado = estadoDe(jugar(carpeta, juego, salida));
#ifndef KIRO_EN_SITIO
    const char *sonido = getenv("SDL_AUDIODRIVER");
    if (!gSenal && estado == kEstadoSdl && !(sonido && strcmp(sonido, kSonidoMudo) == 0) &&
        termina(salida.cola, kFalloMezclador)) {
        vaciar(salida);
        terminarLinea(salida, true);
        decir("no sound device could be opened; starting the game again without sound (SDL_AUDIODRIVER=%s)",
              kSonidoMudo);
        setenv("SDL_AUDIODRIVER", kSonidoMudo, 1);
        estado = estadoDe(jugar(carpeta, juego, salida));
    }
#endif
    vaciar(salida);
    if (gSenal)
        terminarPorSenal();
    if (estado == kEstadoSdl)
        explicar(salida);
    return estado;
}
