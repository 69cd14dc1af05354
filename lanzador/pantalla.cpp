// pantalla.cpp -- the display the environment names, its reachability within 2 s, and the words for a window that did not open
#include "pantalla.h"

#include "palabras.h"
#include "supervisor.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <strings.h>

static const char kSocketsX[] = "/tmp/.X11-unix/X";
static constexpr int kPuertoX = 6000;
static constexpr int kEsperaTcpMs = 2000;

Video videoDe(const char *videoDriver, const char *display, const char *waylandDisplay)
{
    const bool x = conValor(display), wayland = conValor(waylandDisplay);
    // A driver named, or a list of them to try in turn, is the player's; only a plain x11 is
    // known to end where the X server's extensions tell the truth.
    if (conValor(videoDriver))
        return {true, true, strcasecmp(videoDriver, "x11") == 0 && x ? Destino::x11 : Destino::otro, nullptr};
    // Without a display SDL 1.2 falls back to a text-mode driver, and the game would run unseen.
    // With one kind of display alone SDL is asked for its driver, so a display that cannot be
    // reached, or an SDL that cannot speak Wayland, fails at once; with both, SDL chooses, and
    // SDL 2, and SDL 3 under it, try X11 before Wayland.
    if (x)
        return {false, true, Destino::x11, wayland ? nullptr : "x11"};
    if (wayland)
        return {false, true, Destino::wayland, "wayland"};
    return {false, false, Destino::otro, nullptr};
}

Video videoDelEntorno()
{
    return videoDe(puesta("SDL_VIDEODRIVER"), puesta("DISPLAY"), puesta("WAYLAND_DISPLAY"));
}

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

static bool conecta(const std::string &host, int puerto)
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

// The name lookup may wait on a resolver: the whole check is bounded, and a signal ends it.
static bool conectaTcp(const std::string &host, int puerto)
{
    auto hecho = std::make_shared<bool>(false);
    return aTiempo([hecho, host, puerto] { *hecho = conecta(host, puerto); }, kEsperaTcpMs) && *hecho;
}

static bool waylandAlcanzable()
{
    const char *w = puesta("WAYLAND_DISPLAY");
    if (!w)
        return false;
    if (w[0] == '/')
        return esSocket(w);
    const char *runtime = puesta("XDG_RUNTIME_DIR");
    return runtime && esSocket(std::string(runtime) + "/" + w);
}

// True when the Wayland socket or the X server that the environment names is there to reach.
static bool pantallaAlcanzable()
{
    if (waylandAlcanzable())
        return true;
    std::string host;
    int numero;
    const char *display = puesta("DISPLAY");
    if (!display || !leerPantallaX(display, host, numero))
        return false;
    if (host.empty() || host == "unix")
        return esSocket(kSocketsX + std::to_string(numero));
    return conectaTcp(host, kPuertoX + numero);
}

static std::string pantallas(const Video &video)
{
    std::string p = describir("DISPLAY") + ", " + describir("WAYLAND_DISPLAY");
    if (video.delJugador)
        p += ", " + describir("SDL_VIDEODRIVER");
    return p;
}

static void sinPantalla(const Video &video)
{
    decir("no display reachable (%s), so the game has no window to open; start it from a terminal on "
          "the desktop, or log in with ssh -X", pantallas(video).c_str());
}

void exigirPantalla(const Video &video)
{
    if (video.nombrada)
        return;
    sinPantalla(video);
    exit(kEstadoSdl);
}

void pedirVideo(const Video &video)
{
    if (video.pedido)
        setenv("SDL_VIDEODRIVER", video.pedido, 1);
}

bool explicarVentana(const Salida &salida, const Video &video)
{
    terminarLinea(salida, false);
    // Without a display SDL may have opened a screen in a fallback driver nobody sees.
    if (!video.delJugador && !pantallaAlcanzable()) {
        sinPantalla(video);
        return false;
    }
    if (ventanaAbierta(salida))
        return true;
    if (!video.delJugador && video.destino == Destino::wayland)
        decir("the game could not open its window on Wayland (%s): the SDL 1.2 it runs on may have no "
              "Wayland driver (Debian 12's has none), and XWayland needs DISPLAY, which is unset",
              pantallas(video).c_str());
    else
        decir("the game could not open its window (%s); SDL's messages, if any, are above", pantallas(video).c_str());
    return true;
}
