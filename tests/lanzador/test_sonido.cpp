// test_sonido.cpp -- when the launcher chooses the sound's way, which, and how it tells PipeWire plays the sound
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "sonido.h"

namespace {

// The table checks caminoSonido, which picks a driver, a latency or neither from facts alone. The
// Servidor tests check pipewireSirve against real things: a Unix socket in a temporary folder and
// a pid file naming a live process whose program has the wanted file name. Each of those tests
// builds only the evidence it needs, asks, and leaves TearDown to stop the process and empty the
// folder.
constexpr bool kSi = true, kNo = false;
constexpr Pila kClasica = {Sdl12::clasica, 15, Debajo::desconocido, kNo};
constexpr Pila kCapaSdl2 = {Sdl12::capa, 68, Debajo::sdl2, kSi};
constexpr Pila kCapaSdl2SinPipewire = {Sdl12::capa, 60, Debajo::sdl2, kNo};
constexpr Pila kCapaSdl3 = {Sdl12::capa, 78, Debajo::sdl3, kSi};
constexpr Pila kDesconocida = {Sdl12::desconocida, 0, Debajo::desconocido, kNo};

struct Caso {
    const char *nombre;
    HechosSonido hechos;  // driverDelJugador, latenciaDelJugador, pila, pipewire
    const char *driver, *latencia;
};

const char *const kPw = "pipewire,pulseaudio";
const char *const kCorta = "60";

// No row expects both a driver and a latency. The driver list needs a layer over SDL 2 that has
// PipeWire's driver, with PipeWire playing; the latency needs a layer with PipeWire not playing. A
// setting of the player's gives neither.
const Caso kCasos[] = {
    {"the layer over SDL 2, PipeWire playing", {kNo, kNo, kCapaSdl2, kSi}, kPw, nullptr},
    {"the layer over SDL 2, PulseAudio playing", {kNo, kNo, kCapaSdl2, kNo}, nullptr, kCorta},
    {"the layer over an SDL 2 without PipeWire's driver, PipeWire playing", {kNo, kNo, kCapaSdl2SinPipewire, kSi}, nullptr, nullptr},
    {"the layer over an SDL 2 without PipeWire's driver, PulseAudio playing", {kNo, kNo, kCapaSdl2SinPipewire, kNo}, nullptr, kCorta},
    {"the layer over SDL 3, PipeWire playing: SDL 3 takes its way itself", {kNo, kNo, kCapaSdl3, kSi}, nullptr, nullptr},
    {"the layer over SDL 3, PulseAudio playing", {kNo, kNo, kCapaSdl3, kNo}, nullptr, kCorta},
    {"the classic library, PipeWire", {kNo, kNo, kClasica, kSi}, nullptr, nullptr},
    {"the classic library, PulseAudio", {kNo, kNo, kClasica, kNo}, nullptr, nullptr},
    {"an SDL not recognised", {kNo, kNo, kDesconocida, kSi}, nullptr, nullptr},
    {"the player chose a driver", {kSi, kNo, kCapaSdl2, kSi}, nullptr, nullptr},
    {"the player chose a latency", {kNo, kSi, kCapaSdl2, kNo}, nullptr, nullptr},
    {"the player chose both", {kSi, kSi, kCapaSdl3, kNo}, nullptr, nullptr},
};

std::string nombre(const char *valor)
{
    return valor ? valor : "nothing";
}

TEST(Sonido, CaminoElegido)
{
    for (const Caso &c : kCasos) {
        const CaminoSonido camino = caminoSonido(c.hechos);
        EXPECT_EQ(nombre(camino.driver), nombre(c.driver)) << c.nombre;
        EXPECT_EQ(nombre(camino.latencia), nombre(c.latencia)) << c.nombre;
    }
}

// A runtime folder of the test's own, with a server's socket and pid file as the servers leave
// them, in a path holding the characters a player's folders may.
class Servidor : public testing::Test {
protected:
    std::string runtime;
    // Stays -1 until there is something to close; TearDown relies on that, as it does for
    // programa.
    int escucha = -1;
    pid_t programa = -1;

    void SetUp() override
    {
        char plantilla[] = "/tmp/kiro son '$[1]ñ.XXXXXX";
        ASSERT_NE(mkdtemp(plantilla), nullptr);
        runtime = plantilla;
        mkdir((runtime + "/pulse").c_str(), 0700);
    }
    void TearDown() override
    {
        if (escucha >= 0)
            close(escucha);
        // The guard matters: kill with -1 would signal every process the user may signal. The wait
        // reaps the child so that no zombie is left.
        if (programa > 0) {
            kill(programa, SIGKILL);
            waitpid(programa, nullptr, 0);
        }
        // Names a test did not create just fail to unlink. All must be gone before rmdir, which
        // takes only empty folders, the inner one first.
        for (const char *n : {"/pipewire-0", "/pulse/pid", "/pulse/native", "/pipewire", "/pulseaudio"})
            unlink((runtime + n).c_str());
        rmdir((runtime + "/pulse").c_str());
        rmdir(runtime.c_str());
    }
    // A socket at NAME, listening or left behind by a server gone.
    void socketEn(const char *nombre, bool escuchando)
    {
        sockaddr_un d = {};
        d.sun_family = AF_UNIX;
        const std::string ruta = runtime + nombre;
        // The structure starts zeroed and one byte is held back, so the path stays terminated.
        std::strncpy(d.sun_path, ruta.c_str(), sizeof d.sun_path - 1);
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(bind(s, reinterpret_cast<sockaddr *>(&d), sizeof d), 0) << ruta;
        if (escuchando) {
            ASSERT_EQ(listen(s, 4), 0);
            // Kept open, since the socket has to be listening while pipewireSirve is asked;
            // TearDown closes it.
            escucha = s;
        } else {
            // Closing does not remove the socket's file, so the name remains and a connection to
            // it is refused.
            close(s);
        }
    }
    // The PulseAudio pid file naming a running program of that file name.
    void servidorPulse(const char *programaNombre)
    {
        const std::string copia = runtime + "/" + programaNombre;
        std::ifstream origen("/bin/sleep", std::ios::binary);
        // The temporary stream closes at the end of this statement, so the copy is complete and no
        // longer open for writing when the child executes it; Linux refuses to run a file open for
        // writing.
        std::ofstream(copia, std::ios::binary) << origen.rdbuf();
        chmod(copia.c_str(), 0700);
        programa = fork();
        if (programa == 0) {
            execl(copia.c_str(), copia.c_str(), "60", static_cast<char *>(nullptr));
            // Reached only if execl fails. _exit ends the child without running the test program's
            // exit handlers or flushing its buffers a second time.
            _exit(127);
        }
        // At most 200 waits of 5 ms, about one second; after that the pid file is written anyway.
        for (int i = 0; i < 200; i++) {  // until the child is the copy, not the test
            // readlink adds no terminator, so the zeroed buffer and the byte held back supply it.
            char exe[4096] = {};
            if (readlink(("/proc/" + std::to_string(programa) + "/exe").c_str(), exe, sizeof exe - 1) > 0 &&
                copia == exe)
                break;
            usleep(5000);
        }
        std::ofstream(runtime + "/pulse/pid") << programa << "\n";
    }
    bool sirve(const char *pulseServer = nullptr)
    {
        return pipewireSirve(runtime.c_str(), nullptr, nullptr, pulseServer);
    }
};

TEST_F(Servidor, PipewireConSuPulse)
{
    socketEn("/pipewire-0", kSi);
    servidorPulse("pipewire");
    EXPECT_TRUE(sirve());
    // Naming this folder's own socket counts like naming no server, although nothing listens at
    // that path here.
    EXPECT_TRUE(sirve(("unix:" + runtime + "/pulse/native").c_str()));
    EXPECT_FALSE(sirve("tcp:sound.example:4713")) << "the PulseAudio server is another";
    // PipeWire's folder named apart: its socket is found there, PulseAudio's pid file is not.
    EXPECT_FALSE(pipewireSirve("/nonexistent", runtime.c_str(), nullptr, nullptr));
    EXPECT_FALSE(pipewireSirve(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(Servidor, PipewireParaLaPantallaYPulseAudioParaElSonido)
{
    socketEn("/pipewire-0", kSi);
    // Only the program's name differs from the test before, so that name has to decide.
    servidorPulse("pulseaudio");
    EXPECT_FALSE(sirve());
}

TEST_F(Servidor, SinPruebas)
{
    EXPECT_FALSE(sirve()) << "no socket";
    socketEn("/pipewire-0", kNo);
    // The pid file names the right program, which leaves the dead socket as the only reason for a
    // no.
    servidorPulse("pipewire");
    EXPECT_FALSE(sirve()) << "a socket no server listens on";
}

TEST_F(Servidor, SinArchivoDelServidor)
{
    socketEn("/pipewire-0", kSi);
    EXPECT_FALSE(sirve());
    // First there was no pid file, now there is one without a number; neither proves who plays the
    // sound.
    std::ofstream(runtime + "/pulse/pid") << "not a number\n";
    EXPECT_FALSE(sirve());
}

}  // namespace
