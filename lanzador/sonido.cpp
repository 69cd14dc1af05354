// sonido.cpp -- chooses how SDL reaches the sound server where that was measured to bring the sound sooner
#include "sonido.h"

#include "palabras.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

const char *const kDriverSonido = "SDL_AUDIODRIVER";
const char *const kLatenciaPulse = "PULSE_LATENCY_MSEC";
// PipeWire's own driver, and SDL's PulseAudio driver behind it should PipeWire not open: SDL
// tries the names of the list in turn.
static constexpr const char *kPipewireLuegoPulse = "pipewire,pulseaudio";
// The server latency SDL's PulseAudio driver asks for on the layer, from PulseAudio itself: the
// key's sound 45 to 60 ms sooner on every layer, for at most 0.7 % of a core more in the game
// and 0.3 % in the server. Shorter ones bring it hardly sooner, since the game's 4,096-frame
// chunk (186 ms at 22,050 Hz) sets the spread, and cost more: 15 ms took 2 % of a core more in
// the game and 2.5 % in the server.
static constexpr const char *kLatenciaCorta = "60";

static constexpr const char *kSocketPipewire = "pipewire-0";
static constexpr const char *kSocketPulse = "/pulse/native";
static constexpr const char *kPidPulse = "/pulse/pid";
static constexpr const char *kProgramaPipewire = "pipewire";  // pipewire-pulse is a name of it

CaminoSonido caminoSonido(const HechosSonido &hechos)
{
    CaminoSonido camino = {nullptr, nullptr};
    if (hechos.driverDelJugador || hechos.latenciaDelJugador || hechos.pila.sdl12 != Sdl12::capa)
        return camino;
    // SDL 2 reaches PipeWire through its PulseAudio server unless told otherwise; SDL 3 takes
    // PipeWire's own way by itself.
    if (!hechos.pipewire)
        camino.latencia = kLatenciaCorta;
    else if (hechos.pila.pipewire && hechos.pila.debajo == Debajo::sdl2)
        camino.driver = kPipewireLuegoPulse;
    return camino;
}

// True when a server listens on the socket at PATH; a connection to a local socket is answered
// at once or refused.
static bool escucha(const std::string &ruta)
{
    sockaddr_un direccion = {};
    direccion.sun_family = AF_UNIX;
    if (ruta.size() >= sizeof direccion.sun_path)
        return false;
    std::memcpy(direccion.sun_path, ruta.c_str(), ruta.size() + 1);
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return false;
    const bool si = connect(s, reinterpret_cast<sockaddr *>(&direccion), sizeof direccion) == 0;
    close(s);
    return si;
}

// The program of the process whose number the PulseAudio server wrote in its pid file.
static std::string programaDelServidor(const std::string &pidArchivo)
{
    char texto[32] = {};
    const int fd = open(pidArchivo.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return "";
    const ssize_t n = read(fd, texto, sizeof texto - 1);
    close(fd);
    if (n <= 0)
        return "";
    const long pid = std::strtol(texto, nullptr, 10);
    if (pid <= 0)
        return "";
    char programa[4096];
    const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t largo = readlink(exe.c_str(), programa, sizeof programa - 1);
    if (largo <= 0)
        return "";
    const std::string ruta(programa, largo);
    return ruta.substr(ruta.rfind('/') + 1);
}

bool pipewireSirve(const char *runtime, const char *pipewireRuntime, const char *pipewireRemote,
                   const char *pulseServer)
{
    if (!conValor(runtime))
        return false;
    // PipeWire's clients find its socket so: a remote named in full, or by name in its folder.
    const std::string carpeta = conValor(pipewireRuntime) ? pipewireRuntime : runtime;
    const std::string nombre = conValor(pipewireRemote) ? pipewireRemote : kSocketPipewire;
    if (!escucha(nombre[0] == '/' ? nombre : carpeta + "/" + nombre))
        return false;
    // A desktop may run PipeWire for the screen beside a PulseAudio that plays the sound: only a
    // PulseAudio server of PipeWire's own, at the place every client looks, shows it plays it.
    const std::string pulse = std::string(runtime) + kSocketPulse;
    if (conValor(pulseServer) && pulseServer != pulse && pulseServer != "unix:" + pulse)
        return false;
    return programaDelServidor(std::string(runtime) + kPidPulse) == kProgramaPipewire;
}

HechosSonido leerHechosSonido(const Pila &pila)
{
    HechosSonido h = {};
    h.driverDelJugador = puesta(kDriverSonido) != nullptr;
    h.latenciaDelJugador = puesta(kLatenciaPulse) != nullptr;
    h.pila = pila;
    if (!h.driverDelJugador && !h.latenciaDelJugador && pila.sdl12 == Sdl12::capa)
        h.pipewire = pipewireSirve(puesta("XDG_RUNTIME_DIR"), puesta("PIPEWIRE_RUNTIME_DIR"), puesta("PIPEWIRE_REMOTE"),
                                   puesta("PULSE_SERVER"));
    return h;
}

CaminoSonido elegirSonido(const Pila &pila)
{
    const CaminoSonido camino = caminoSonido(leerHechosSonido(pila));
    // Neither holds a value of the player's: an empty one is replaced.
    if (camino.driver)
        setenv(kDriverSonido, camino.driver, 1);
    if (camino.latencia)
        setenv(kLatenciaPulse, camino.latencia, 1);
    return camino;
}
