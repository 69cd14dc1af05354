// main.cpp -- kiro: the game, from start-up through play to the high-score table
#include "main.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "SDL_ttf.h"
#include "glifo.h"
#include "lienzo.h"

// ---------------------------------------------------------------------------------------------
// Shared globals

SDL_Surface *screen = NULL;
SDL_Surface *background = NULL;
SDL_Surface *dots = NULL;
TTF_Font *font = NULL;
SDL_Color ColorDefault = {255, 255, 255, 0};
int32_t SCREEN_WIDTH = 0;
int32_t SCREEN_HEIGHT = 0;
int32_t SCREEN_BPP = 32;

int32_t naveX = 100, naveY = 100;
int32_t naveIX = 0, naveIY = 0;
uint8_t naveE = 0;
Disparo disparo[kDisparos];
Enemigo enemigo[kEnemigos];
int32_t Puntos = 0;
int32_t vidas = 0;
int32_t nivel = 0;
int32_t navesVuelo = 0;
uint32_t tiempoX = 0;

SDL_Event event;
const char titulo[] = "KIRO_2023_ kiro-dev@example.org\n";

Mix_Chunk *acomer4 = NULL, *adisparo = NULL, *amuerte = NULL, *avolver = NULL, *aover = NULL,
          *ainit = NULL, *abeep = NULL;

int32_t puntosMax[6];
uint8_t nombresMax[48];

// Every effect is fire-and-forget on the first free channel.
static void sonar(Mix_Chunk *chunk)
{
    Mix_PlayChannelTimed(-1, chunk, 0, -1);
}

// The colours of the title screen and the name field.
namespace {
struct Color {
    Uint8 r, g, b;
};
}  // namespace
static constexpr Color kVerdeCampo = {0, 100, 0}, kBlanco = {255, 255, 255}, kNegro = {0, 0, 0},
                       kAmarillo = {255, 255, 0}, kRojo = {255, 0, 0}, kRosa = {255, 0, 100},
                       kVerde = {0, 255, 0};

static void color(const Color &c)
{
    setcolor(c.r, c.g, c.b);
}

// ---------------------------------------------------------------------------------------------
// World: ship, shots and enemies

static constexpr int32_t kNaveInicioX = 10, kNaveInicioY = 220;
static constexpr int32_t kColumnaTipo1X = 590, kColumnaTipo2X = 510;
static constexpr int32_t kFilaPrimeraY = 20, kFilaPaso = 64;
static constexpr int kPorColumna = 7;
static constexpr int32_t kTam = 16;
static constexpr int32_t kVelAzar = 10, kVelBase = 4, kIyAzar = 7;
static constexpr int32_t kVelExtraTipo3 = 3;
static constexpr int kTipo3Arriba = 7, kTipo3Abajo = 13;  // the x 510 column's ends

static constexpr int32_t kDisparoNarizX = 32, kDisparoNarizY = 12;  // the ship's nose
static constexpr int32_t kDisparoPaso = 16;

static constexpr int32_t kReboteArriba = 0, kReboteAbajo = 460;
static constexpr int32_t kFueraIzquierda = -50, kFueraArriba = -50, kFueraAbajo = 520;
static constexpr int32_t kReentradaX = 700, kReentradaAltura = 480;
static constexpr int32_t kReentradaVelAzar = 10, kReentradaIyAzar = 5;

static constexpr int32_t kCajaEnemigo = 24;               // shot point against a 25x25 box
static constexpr int32_t kChoqueEnemigoW = 20, kChoqueEnemigoH = 21;
static constexpr int32_t kChoqueNaveW = 45, kChoqueNaveH = 21;

static constexpr int32_t kVolando = 1, kExplota1 = 9, kExplota2 = 10, kFuera = 0;

void Inicializar()
{
    naveX = kNaveInicioX;
    naveY = kNaveInicioY;
    naveIY = 0;
    naveIX = 0;
    for (Disparo &d : disparo)
        d.activo = 0;
    for (int i = 0; i < kEnemigos; ++i) {
        Enemigo &e = enemigo[i];
        const bool primera = i < kPorColumna;
        e.estado = kVolando;
        e.tipo = primera ? 1 : 2;
        e.tam = kTam;
        e.x = primera ? kColumnaTipo1X : kColumnaTipo2X;
        e.y = kFilaPaso * (i % kPorColumna) + kFilaPrimeraY;
        e.vel = rand() % kVelAzar + nivel + kVelBase;
        e.iy = rand() % kIyAzar;
    }
    for (int i : {kTipo3Arriba, kTipo3Abajo}) {
        enemigo[i].tipo = 3;
        enemigo[i].vel += kVelExtraTipo3;
    }
}

void disparoGo()
{
    sonar(adisparo);
    for (Disparo &d : disparo) {
        if (d.activo == 0) {
            d.x = naveX + kDisparoNarizX;
            d.y = naveY + kDisparoNarizY;
            d.activo = 1;
            d.ix = kDisparoPaso;
            return;
        }
    }
}

void moverEnemigos()
{
    for (Enemigo &e : enemigo) {
        if (e.estado == kFuera)
            continue;
        e.x -= e.vel;
        e.y += e.iy;
        if (e.tipo == 3 && (e.y > kReboteAbajo || e.y < kReboteArriba))
            e.iy = -e.iy;
        if (e.x < kFueraIzquierda || e.y < kFueraArriba || e.y > kFueraAbajo) {
            e.x = kReentradaX;
            e.y = rand() % kReentradaAltura;
            e.vel = rand() % kReentradaVelAzar + kVelBase;
            e.iy = rand() % kReentradaIyAzar;
            if (rand() % 2 == 1)
                e.iy = -e.iy;
        }
    }
}

int colisionDis()
{
    for (Disparo &d : disparo) {
        if (d.activo == 0)
            continue;
        // One shot may take every flying enemy its point lies in.
        for (Enemigo &e : enemigo) {
            if (e.estado != kVolando)
                continue;
            if (e.x <= d.x && d.x <= e.x + kCajaEnemigo && e.y <= d.y && d.y <= e.y + kCajaEnemigo) {
                e.estado = kExplota1;
                d.activo = 0;
                Puntos += 1;
                sonar(acomer4);
            }
        }
    }
    return 0;
}

bool colisionNave()
{
    for (Enemigo &e : enemigo) {
        if (e.estado != kVolando)
            continue;
        if (e.y + kChoqueEnemigoH >= naveY && e.y <= naveY + kChoqueNaveH &&
            e.x + kChoqueEnemigoW >= naveX && e.x <= naveX + kChoqueNaveW) {
            e.estado = kExplota1;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Playfield drawing and animations

struct Celda {
    int x, y, w, h;
};
static constexpr Celda kNave[2] = {{0, 348, 48, 24}, {48, 348, 48, 24}};
static constexpr Celda kNaveRota[2] = {{96, 348, 48, 24}, {144, 348, 48, 24}};
static constexpr Celda kDisparoCelda = {32, 372, 32, 4};
static constexpr Celda kEnemigoTipo[3] = {{24, 324, 24, 24}, {48, 324, 24, 24}, {72, 324, 24, 24}};
static constexpr Celda kExplosion[2] = {{24, 300, 24, 24}, {48, 300, 24, 24}};

static constexpr int32_t kPantallaAncho = 640;  // a shot past this is retired
static constexpr int kEstadoX = 50, kEstadoY = 460;
static constexpr int kCuentaX = 290, kCuentaY = 240;
static constexpr int kCuentaDesde = 5;
static constexpr Uint32 kCuentaSegundo = 1000;
static constexpr int kMuerteVueltas = 19;
static constexpr Uint32 kMuerteCuadro = 100, kMuerteFinal = 600;

void imprixxx(int sx, int sy, int dx, int dy, int w, int h)
{
    static SDL_Rect clip;
    clip.x = static_cast<Sint16>(sx);
    clip.y = static_cast<Sint16>(sy);
    clip.w = static_cast<Uint16>(w);
    clip.h = static_cast<Uint16>(h);
    apply_surfaceB(dx, dy, dots, screen, &clip);
}

static void imprimirCelda(const Celda &c, int x, int y)
{
    imprixxx(c.x, c.y, x, y, c.w, c.h);
}

void printNave()
{
    naveE = naveE ? 0 : 1;
    imprimirCelda(naveE == 1 ? kNave[0] : kNave[1], naveX, naveY);
}

void printDisparos()
{
    for (Disparo &d : disparo) {
        if (d.activo != 1)
            continue;
        d.x += d.ix;
        if (d.x > kPantallaAncho)
            d.activo = 0;
        imprimirCelda(kDisparoCelda, d.x, d.y);
    }
}

void printEnemigos()
{
    for (Enemigo &e : enemigo) {
        switch (e.estado) {
        case kVolando:
            if (e.tipo >= 1 && e.tipo <= 3)
                imprimirCelda(kEnemigoTipo[e.tipo - 1], e.x, e.y);
            break;
        case kExplota1:
            imprimirCelda(kExplosion[0], e.x, e.y);
            e.estado = kExplota2;
            break;
        case kExplota2:
            imprimirCelda(kExplosion[1], e.x, e.y);
            e.estado = kFuera;
            break;
        default:
            break;
        }
    }
}

void printPanta()
{
    static SDL_Rect clip;
    // Room for the three counters at their widest, whatever values they reach.
    static char temp[64];
    clip.x = 0;
    clip.y = 0;
    clip.w = static_cast<Uint16>(SCREEN_WIDTH);
    clip.h = static_cast<Uint16>(SCREEN_HEIGHT);
    apply_surfaceB(0, 0, background, screen, &clip);
    printDisparos();
    printNave();
    printEnemigos();
    snprintf(temp, sizeof temp, "PUNTOS=%d    VIDAS=%d    NIVEL=%d", Puntos, vidas, nivel);
    printcG(kEstadoX, kEstadoY, temp);
    refresco();
}

void Repaint()
{
    printPanta();
}

void cuentaAtras()
{
    static char temp[10];
    for (int n = kCuentaDesde; n >= 1; --n) {
        printPanta();
        snprintf(temp, sizeof temp, "--%d--", n);
        printcG(kCuentaX, kCuentaY, temp);
        refresco();
        sonar(abeep);
        SDL_Delay(kCuentaSegundo);
    }
}

void animarMuerte()
{
    sonar(amuerte);
    for (int i = 0; i < kMuerteVueltas; ++i) {
        for (const Celda &c : kNaveRota) {
            imprimirCelda(c, naveX, naveY);
            refresco();
            SDL_Delay(kMuerteCuadro);
        }
    }
    SDL_Delay(kMuerteFinal);
}

// ---------------------------------------------------------------------------------------------
// Keyboard polling, text entry and TrueType text

static constexpr Uint32 kSondeo = 100;  // the pause before every look at the queue
static constexpr int kTeclaNinguna = 0, kTeclaBorrar = 8, kTeclaIntro = 13, kTeclaEscape = 27;
static constexpr int kMayusculas = 'a' - 'A';
static constexpr int kPurgaCampo = 10;       // leftover releases thrown away before typing
static constexpr int kNombreMax = 6;
static constexpr int kCampoAncho = 100, kCampoAlto = 20;
static constexpr int kCodigoMax = 255;       // wider codes have no byte of their own

int inkeyM()
{
    SDL_Delay(kSondeo);
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYUP) {
            int k = event.key.keysym.sym;
            if (k >= SDLK_a && k <= SDLK_z)
                k -= kMayusculas;
            return k;
        }
        if (event.type == SDL_QUIT)
            return kTeclaEscape;
    }
    return kTeclaNinguna;
}

// inkeyM reports Escape's release and a close request alike; the event it took tells them apart.
static bool pidioCierre(int k)
{
    return k == kTeclaEscape && event.type == SDL_QUIT;
}

int waitQuit()
{
    // Leftover releases are thrown away, but a close request among them still ends the game.
    bool cierre = false;
    int k;
    while ((k = inkeyM()) != kTeclaNinguna)
        cierre = pidioCierre(k) || cierre;
    if (cierre)
        return 1;
    while ((k = inkeyM()) == kTeclaNinguna) {
    }
    return k == kTeclaEscape ? 1 : 0;
}

static void pintarCampo(int x, int y)
{
    color(kVerdeCampo);
    bar(x, y, x + kCampoAncho, y + kCampoAlto);
    color(kBlanco);
}

char *inputc(int x, int y)
{
    static char VARI[20];
    pintarCampo(x, y);
    SDL_Flip(screen);
    bool cierre = false;
    // The leftovers go, but a close request among them ends the entry at once.
    for (int i = 0; i < kPurgaCampo; ++i)
        cierre = pidioCierre(inkeyM()) || cierre;
    int largo = 0;
    VARI[0] = 0;
    while (!cierre) {
        const int k = inkeyM();
        if (k == kTeclaIntro || k == kTeclaEscape)
            break;
        if (k == kTeclaNinguna)
            continue;
        pintarCampo(x, y);
        if (k == kTeclaBorrar) {
            if (largo > 0)
                --largo;
        } else if (k <= kCodigoMax && largo < kNombreMax) {
            // A full field and keys without a byte (arrows, Shift...) leave the name alone.
            VARI[largo++] = static_cast<char>(k);
        }
        VARI[largo] = 0;
        printc(x, y, VARI);
        SDL_Flip(screen);
    }
    VARI[largo] = 0;
    return VARI;
}

void printc(int x, int y, const char *text)
{
    static SDL_Surface *message;
    message = TTF_RenderText_Solid(font, text, ColorDefault);
    if (message == NULL)
        return;
    apply_surface(x, y, message, screen);
    SDL_FreeSurface(message);
    message = NULL;
}

void printn(int x, int y, long n)
{
    char buffer[12];  // "-2147483648" and its terminator
    snprintf(buffer, sizeof buffer, "%d", static_cast<int32_t>(n));
    printc(x, y, buffer);
}

void impri(int x, int y, char ch)
{
    char buffer[2] = {ch, 0};
    printc(x, y, buffer);
}

// ---------------------------------------------------------------------------------------------
// High-score table and title screen

static const char kArchivoPuntos[] = "maxi.pun";
static constexpr int kPlazas = 5;
static constexpr int kColumnas = 6;                 // five names and the exchange column
static constexpr int kFilas = 8;                    // characters a name column holds
static constexpr int kCanje = 5;                    // exchange slot and column of the sort
static constexpr size_t kBytesPuntos = 4 * kPlazas; // 20
static constexpr size_t kBytesNombres = sizeof nombresMax;  // 48
static constexpr size_t kBytesArchivo = kBytesPuntos + kBytesNombres;

// The file's image of the table: five little-endian scores, then the name bytes.
static void tablaABytes(uint8_t *bytes)
{
    for (int i = 0; i < kPlazas; ++i) {
        const uint32_t v = static_cast<uint32_t>(puntosMax[i]);
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<uint8_t>(v >> (8 * b));
    }
    memcpy(bytes + kBytesPuntos, nombresMax, kBytesNombres);
}

static void bytesATabla(const uint8_t *bytes)
{
    for (int i = 0; i < kPlazas; ++i) {
        uint32_t v = 0;
        for (int b = 0; b < 4; ++b)
            v |= static_cast<uint32_t>(bytes[4 * i + b]) << (8 * b);
        puntosMax[i] = static_cast<int32_t>(v);
    }
    memcpy(nombresMax, bytes + kBytesPuntos, kBytesNombres);
}

int load_puntos()
{
    FILE *f = fopen(kArchivoPuntos, "rb");
    if (f == NULL) {
        printf("ERROR en maxi.pun/n");
        return 2;
    }
    // A short file overwrites only the bytes it has; the rest of the table stays as it was, so
    // how many bytes each read gets changes nothing.
    uint8_t bytes[kBytesArchivo];
    tablaABytes(bytes);
    [[maybe_unused]] size_t leidos = fread(bytes, 1, kBytesPuntos, f);
    leidos = fread(bytes + kBytesPuntos, 1, kBytesNombres, f);
    fclose(f);
    bytesATabla(bytes);
    return 0;
}

// The rename reaches the disk with the folder's own entries. The new table is in place by then,
// so a folder that cannot be synced (some file systems refuse) does not make the save a failure.
static void sincronizarCarpeta()
{
    const int carpeta = open(".", O_RDONLY | O_DIRECTORY);
    if (carpeta == -1)
        return;
    fsync(carpeta);
    close(carpeta);
}

// The new table is written to a file made fresh under a name no one else can have chosen: a
// file or link already in the folder (one planted there, or left by a crash) is never
// opened, and two games saving at once each write their own.
static const char kPlantillaTemporal[] = "maxi.pun.XXXXXX";
static constexpr mode_t kModoCreado = 0666;  // what a plain create asks for

// mkstemp makes its file private; maxi.pun keeps the mode a plain create gives under the umask,
// which can only be read by setting it.
static mode_t modoCreado()
{
    const mode_t mascara = umask(0);
    umask(mascara);
    return kModoCreado & ~mascara;
}

// The old file is replaced only by a complete new one whose data is on the disk before the
// rename, so neither a failed save nor a crash soon after a save loses the table.
static void guardarPuntos()
{
    uint8_t bytes[kBytesArchivo];
    tablaABytes(bytes);
    char temporal[sizeof kPlantillaTemporal];
    memcpy(temporal, kPlantillaTemporal, sizeof temporal);
    const int fd = mkstemp(temporal);
    FILE *f = fd == -1 ? NULL : fdopen(fd, "wb");
    if (fd != -1 && f == NULL)
        close(fd);
    bool bien = f != NULL;
    if (bien) {
        // The mode is set before the data is synced, so it reaches the disk with it.
        bien = fchmod(fileno(f), modoCreado()) == 0;
        bien = bien && fwrite(bytes, 1, kBytesPuntos, f) == kBytesPuntos;
        bien = bien && fwrite(bytes + kBytesPuntos, 1, kBytesNombres, f) == kBytesNombres;
        bien = bien && fflush(f) == 0 && fsync(fileno(f)) == 0;
        bien = (fclose(f) == 0) && bien;
        bien = bien && rename(temporal, kArchivoPuntos) == 0;
    }
    if (!bien) {
        if (fd != -1)
            remove(temporal);
        printf("Error archivo MAX.PUN");
        return;
    }
    sincronizarCarpeta();
}

static uint8_t &letra(int fila, int columna)
{
    return nombresMax[kColumnas * fila + columna];
}

static void escribirNombre(const char *nombre, int columna)
{
    // At most seven characters, so every name keeps a zero below it.
    const size_t largo = strnlen(nombre, kFilas - 1);
    for (int r = 0; r < kFilas; ++r)
        letra(r, columna) = static_cast<size_t>(r) < largo ? static_cast<uint8_t>(nombre[r]) : 0;
}

// One pass from the bottom up carries the new fifth place to where it belongs.
static void subirNuevo()
{
    for (int i = kPlazas - 2; i >= 0; --i) {
        if (puntosMax[i] < puntosMax[i + 1]) {
            puntosMax[kCanje] = puntosMax[i];
            puntosMax[i] = puntosMax[i + 1];
            puntosMax[i + 1] = puntosMax[kCanje];
            for (int r = 0; r < kFilas; ++r) {
                letra(r, kCanje) = letra(r, i);
                letra(r, i) = letra(r, i + 1);
                letra(r, i + 1) = letra(r, kCanje);
            }
        }
    }
}

static constexpr int kFondoX1 = 0, kFondoY1 = 0, kFondoX2 = 800, kFondoY2 = 600;
static constexpr int kAvisoX = 20, kAvisoY = 80;
static constexpr int kCampoX = 260, kCampoY = 120;
static constexpr int kTituloX = 180, kTituloY = 80, kRayaY = 96;
static constexpr int kTablaX = 200, kTablaY = 160, kTablaPaso = 16, kPuntosX = 358;
static constexpr int kAyudaX = 160, kAyudaY = 360, kPulsaX = 170, kPulsaY = 410;
static constexpr Uint32 kPausaTabla = 1200, kPausaAyuda = 1800;

static void fondoNegro()
{
    color(kNegro);
    bar(kFondoX1, kFondoY1, kFondoX2, kFondoY2);
}

void puntuar(long score)
{
    fondoNegro();
    if (score > static_cast<long>(puntosMax[kPlazas - 1])) {
        puntosMax[kPlazas - 1] = static_cast<int32_t>(score);
        color(kAmarillo);
        printc(kAvisoX, kAvisoY, "ESTAS ENTRE LOS CINCO PRIMEROS ESCRIBE TU NOMBRE");
        SDL_Flip(screen);
        char nombre[20];
        snprintf(nombre, sizeof nombre, "%s", inputc(kCampoX, kCampoY));
        escribirNombre(nombre, kPlazas - 1);
        subirNuevo();
        guardarPuntos();
    }

    fondoNegro();
    color(kRojo);
    printc(kTituloX, kTituloY, "MAXIMAS PUNTUACIONES");
    printc(kTituloX, kRayaY, "--------------------");
    color(kAmarillo);
    SDL_Flip(screen);
    for (int i = 0; i < kPlazas; ++i) {
        const int y = kTablaY + kTablaPaso * i;
        for (int r = 0; r < kFilas; ++r)
            impri(kTablaX + kTablaPaso * r, y, static_cast<char>(letra(r, i)));
        printn(kPuntosX, y, puntosMax[i]);
    }
    SDL_Flip(screen);
    SDL_Delay(kPausaTabla);
    color(kRosa);
    printc(kAyudaX, kAyudaY, "F1-Full_screen  D-Shooting ");
    SDL_Flip(screen);
    SDL_Delay(kPausaAyuda);
    color(kVerde);
    printc(kPulsaX, kPulsaY, "Press any key   ESC(Exit)");
    SDL_Flip(screen);
}

// ---------------------------------------------------------------------------------------------
// Program entry and play loop

static constexpr int kAncho = 640, kAlto = 480;
static const char kFondo[] = "nave0.jpg";
static const char kHoja[] = "nave.png";
static const char kLetra[] = "letra.ttf";
static const struct {
    const char *archivo;
    Mix_Chunk **chunk;
} kSonidos[] = {{"acomer4.wav", &acomer4}, {"adisparo.wav", &adisparo}, {"amuerte.wav", &amuerte},
                {"avolver.wav", &avolver}, {"aover.wav", &aover},       {"ainit.wav", &ainit},
                {"abeep.wav", &abeep}};
static constexpr int kMixFrequency = 22050;
static constexpr Uint16 kMixFormat = 0x8010;  // signed 16-bit little-endian
static constexpr int kMixChannels = 2;
static constexpr int kMixChunk = 1024;

static constexpr int kGlifoX = 0, kGlifoY = 0, kGlifoW = 16, kGlifoH = 16;

static constexpr Uint32 kPasada = 10;        // sleep of every pass of the play loop
static constexpr Uint32 kPaso = 50;          // world step period
static constexpr int32_t kVelNave = 5;
static constexpr int32_t kNaveMaxX = 570, kNaveMaxY = 460;
static constexpr int kVidas = 3;
static constexpr Uint32 kPausaOla = 1500, kPausaMuerte = 300;
static constexpr Uint32 kPausaAdios = 400;

// The deadline lies at most one period ahead of the step that set it, so the time since that
// step, taken modulo 2^32, tells whether the next is due across a wrap of the tick count too.
bool pasoVencido(uint32_t ahora)
{
    return ahora - (tiempoX - kPaso) > kPaso;
}

bool pasoMundo()
{
    tiempoX = SDL_GetTicks() + kPaso;

    // Edges are tested before the move, so the ship comes to rest one step beyond them.
    if (naveY < 0 && naveIY < 0)
        naveIY = 0;
    if (naveY > kNaveMaxY && naveIY > 0)
        naveIY = 0;
    if (naveX < 0 && naveIX < 0)
        naveIX = 0;
    if (naveX > kNaveMaxX && naveIX > 0)
        naveIX = 0;
    naveX += naveIX;
    naveY += naveIY;

    colisionDis();

    navesVuelo = 0;
    for (const Enemigo &e : enemigo)
        if (e.estado != kFuera)
            ++navesVuelo;
    if (navesVuelo < 1) {
        nivel += 1;
        Inicializar();
        sonar(avolver);
        SDL_Delay(kPausaOla);
        cuentaAtras();
    }

    if (colisionNave()) {
        animarMuerte();
        vidas -= 1;
        SDL_Delay(kPausaMuerte);
        if (vidas < 1) {
            sonar(aover);
            SDL_Delay(kPausaOla);
            return true;
        }
        sonar(avolver);
        SDL_Delay(kPausaOla);
        Inicializar();
        cuentaAtras();
    }

    moverEnemigos();
    printPanta();
    return false;
}

static void atenderTecla(int32_t tecla, int32_t &salir, uint8_t &pantallaCompleta)
{
    switch (tecla) {
    case SDLK_ESCAPE:
        salir = 1;
        break;
    case SDLK_d:
        disparoGo();
        break;
    case SDLK_s:
        naveIY = 0;
        naveIX = 0;
        break;
    case SDLK_UP:
        naveIY = -kVelNave;
        break;
    case SDLK_DOWN:
        naveIY = kVelNave;
        break;
    case SDLK_RIGHT:
        naveIX = kVelNave;
        break;
    case SDLK_LEFT:
        naveIX = -kVelNave;
        break;
    case SDLK_F1:
        pantallaCompleta ^= 1;
        screenFull(static_cast<char>(pantallaCompleta));
        Repaint();
        break;
    case SDLK_F4:
        Inicializar();
        Repaint();
        break;
    default:
        break;
    }
}

// One game from its set-up to game over; true when the title screen after it asks for another.
static bool partida(int32_t &salir, uint8_t &pantallaCompleta)
{
    vidas = kVidas;
    Puntos = 0;
    nivel = 0;
    Inicializar();
    refresco();
    cuentaAtras();
    for (;;) {
        if (salir)
            return false;
        SDL_Delay(kPasada);
        // Input: every pending event, in arrival order.
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT)
                salir = 1;
            else if (event.type == SDL_KEYDOWN)
                atenderTecla(event.key.keysym.sym, salir, pantallaCompleta);
        }
        // World and frame, on their own clock.
        if (!pasoVencido(SDL_GetTicks()))
            continue;
        if (pasoMundo()) {
            puntuar(Puntos);
            return !waitQuit();
        }
    }
}

int main(int, char **)
{
    int32_t salir = 0;
    uint8_t pantallaCompleta = 0;

    if (!init(kAncho, kAlto))
        return 1;
    if (!load_files(kFondo, kHoja, kLetra)) {
        // The mixer's audio thread is running by now: left open, it may call into a library
        // already unloaded at exit (SDL 1.2 on SDL 2 then dies of SIGSEGV instead of status 2).
        clean_up();
        return 2;
    }
    for (const auto &s : kSonidos)
        *s.chunk = Mix_LoadWAV_RW(SDL_RWFromFile(s.archivo, "rb"), 1);
    if (Mix_OpenAudio(kMixFrequency, kMixFormat, kMixChannels, kMixChunk) == -1)
        printf("%s", SDL_GetError());
    else
        puts("OK MIX");
    indexG(kGlifoX, kGlifoY, kGlifoW, kGlifoH);
    SDL_ShowCursor(0);
    load_puntos();

    puntuar(0);
    bool jugar = !waitQuit();
    while (jugar)
        jugar = partida(salir, pantallaCompleta);

    clean_up();
    printf("Fin_%s\n", titulo);
    SDL_Delay(kPausaAdios);
    return 0;
}
