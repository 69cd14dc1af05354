// supervisor.cpp -- the game as the launcher's child, the end signals and the game's output, in one loop
#include "supervisor.h"

#include "palabras.h"
#include "pasos.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

static constexpr int kEstadoSinJuego = 127;

static const char kPantallaAbierta[] = "Profundidad bit=";      // the game's first line, once its window is open
static const char kFalloMezclador[] = "Error SDL Mixer_Init:";  // its last, without a line end

// A game that has not ended this long after the first end signal is killed: its save is whole
// or not at all, so nothing is lost. An output nobody reads holds the launcher no longer either.
static constexpr int kGraciaMs = 2000;
// Once the game has gone, what it wrote is still read while the pipe gives it this fast.
static constexpr int kDrenajeMs = 200;

// ---------------------------------------------------------------------------------------------
// Signals: the four that end the game, read with the game's end (SIGCHLD) in one loop

static constexpr int kSenalesFin[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

static sigset_t gMascaraOriginal;      // the caller's, given back to the game
static struct sigaction gPipeOriginal;  // the caller's SIGPIPE and SIGCHLD, given back too
static struct sigaction gHijoOriginal;
static int gSenales = -1;               // signalfd of the end signals not ignored, and SIGCHLD
static int gSenal = 0;                  // the first end signal that came
static timespec gPlazo;                 // when the game is killed after it

static timespec dentroDe(int ms)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_sec += ms / 1000;
    t.tv_nsec += (ms % 1000) * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_sec += 1;
        t.tv_nsec -= 1000000000L;
    }
    return t;
}

static int msHasta(const timespec &t)
{
    timespec ahora;
    clock_gettime(CLOCK_MONOTONIC, &ahora);
    const long ms = (t.tv_sec - ahora.tv_sec) * 1000 + (t.tv_nsec - ahora.tv_nsec) / 1000000;
    return static_cast<int>(std::max(0L, ms));
}

// Standard streams closed by the caller would be taken by the launcher's own files.
static void abrirEstandar()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", O_RDWR) != fd)
            exit(kEstadoPreparar);
}

// A signal ignored when the launcher starts (nohup, a script's &) stays ignored, by the launcher
// and the game: it is left out of the set read here, and exec keeps it ignored.
void vigilar()
{
    abrirEstandar();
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
    if (gSenales < 0)
        salir(kEstadoPreparar, "cannot watch for signals: %s", strerror(errno));
}

// Reads what signals came; each end signal is passed on to the game, once it runs. Returns true
// when SIGCHLD was among them.
static bool leerSenales(pid_t juego)
{
    bool hijo = false;
    signalfd_siginfo info;
    while (gSenales >= 0 && read(gSenales, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        const int s = static_cast<int>(info.ssi_signo);
        if (s == SIGCHLD) {
            hijo = true;
            continue;
        }
        if (gSenal == 0) {
            gSenal = s;
            gPlazo = dentroDe(kGraciaMs);
        }
        if (juego > 0)
            kill(juego, s);
    }
    return hijo;
}

bool huboSenal()
{
    return gSenal != 0;
}

// Ends the launcher by the signal that ended the game, so a caller sees an interruption and a
// shell loop stops.
void acabarSiHuboSenal()
{
    if (!gSenal)
        return;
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

bool esperar(int fd, short eventos, int ms)
{
    const timespec hasta = dentroDe(ms);
    for (;;) {
        pollfd fds[2] = {{gSenales, POLLIN, 0}, {fd, eventos, 0}};
        const int listos = poll(fds, 2, msHasta(hasta));
        if (listos < 0 && errno != EINTR)
            return false;
        leerSenales(0);
        acabarSiHuboSenal();
        if (fds[1].revents)
            return true;
        if (listos == 0)
            return false;
    }
}

// What the thread and its waiter share, kept by whichever of them ends last.
struct Trabajo {
    int hecho = -1;  // eventfd, readable once the work is done
    std::function<void()> hacer;
    ~Trabajo()
    {
        if (hecho >= 0)
            close(hecho);
    }
};

// Signals stay blocked in the thread, as in every thread of the launcher: the signalfd reads them.
bool aTiempo(std::function<void()> trabajo, int ms)
{
    auto t = std::make_shared<Trabajo>();
    t->hecho = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (t->hecho < 0)
        return false;
    t->hacer = std::move(trabajo);
    std::thread hilo;
    try {
        hilo = std::thread([t] {
            t->hacer();
            const uint64_t uno = 1;
            if (write(t->hecho, &uno, sizeof uno) < 0) {
                // The waiter has gone on without it.
            }
        });
    } catch (const std::system_error &) {
        return false;  // no thread to be had (a process limit): as if the time ran out
    }
    const bool listo = esperar(t->hecho, POLLIN, ms);
    if (listo)
        hilo.join();
    else
        hilo.detach();
    return listo;
}

// ---------------------------------------------------------------------------------------------
// The game's output: copied on as it comes, and kept in part to see how the game ended

static constexpr size_t kInicioGuardado = 4096;  // holds the depth line, the game's first
static constexpr size_t kTopePendiente = 65536;  // unread by a full standard output
static constexpr size_t kTrozo = 4096;           // what a ready pipe takes without blocking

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

bool ventanaAbierta(const Salida &salida)
{
    return salida.inicio.find(kPantallaAbierta) != std::string::npos;
}

bool mezcladorFallo(const Salida &salida)
{
    return termina(salida.cola, kFalloMezclador);
}

// ---------------------------------------------------------------------------------------------
// Running the game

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

static int estadoDe(int estado)
{
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
}

int jugar(int carpeta, const std::string &juego, Salida &salida)
{
    leerSenales(0);
    acabarSiHuboSenal();
    int tubo[2];
    if (pipe2(tubo, O_CLOEXEC) != 0)
        salir(kEstadoPreparar, "cannot make a pipe for the game's output: %s", strerror(errno));
    paso("juego");
    const pid_t padre = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        salir(kEstadoPreparar, "cannot start the game: %s", strerror(errno));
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
            espera = std::min(kDrenajeMs, msHasta(salida.hasta));
        else if (gSenal && !matado)
            espera = msHasta(gPlazo);
        const int listos = poll(fds, 3, espera);
        if (listos < 0 && errno != EINTR) {
            decir("cannot watch the game: %s", strerror(errno));
            kill(pid, SIGKILL);
        }
        if (!vivo && (listos == 0 || msHasta(salida.hasta) == 0))
            break;
        if (leerSenales(vivo ? pid : 0) && vivo && waitpid(pid, &estado, WNOHANG) == pid) {
            vivo = false;
            salida.hasta = dentroDe(kGraciaMs);
        }
        if (vivo && gSenal && !matado && msHasta(gPlazo) == 0) {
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
    if (vivo) {
        waitpid(pid, &estado, 0);
        salida.hasta = dentroDe(kGraciaMs);
    }
    return estadoDe(estado);
}

// What is still unwritten goes on before the launcher ends, for as long as the bound allows; a
// signal meanwhile ends it at once.
void vaciar(Salida &salida)
{
    while (!salida.pendiente.empty() && !salida.cerrada) {
        if (!esperar(STDOUT_FILENO, POLLOUT, msHasta(salida.hasta)))
            return;
        escribir(salida);
    }
}

// The player's terminal holds the game's unfinished line; ours start on a line of their own.
void terminarLinea(const Salida &salida, bool enLaSalida)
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
