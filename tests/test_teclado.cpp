// test_teclado.cpp -- key polling, the wait for a key, the name field and the TrueType text
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "main.h"
#include "pantalla.h"

namespace {

using cola::pulsa;
using cola::suelta;

const std::string kLetra = std::string(ASSET_DIR) + "/letra.ttf";

std::string nombreDeCaso(const char *nombre)
{
    std::string n;
    for (const char *c = nombre; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return n;
}

class Teclado : public Pantalla {
protected:
    void SetUp() override
    {
        Pantalla::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        font = TTF_OpenFont(kLetra.c_str(), 20);
        ASSERT_NE(font, nullptr);
        ColorDefault = SDL_Color{255, 255, 255, 0};
        SDL_FillRect(screen, nullptr, fondo());
        cola::vaciar();
    }
    void TearDown() override
    {
        TTF_CloseFont(font);
        font = nullptr;
    }


    // Screen pixels that no longer show the fill.
    static Mancha tinta()
    {
        const Uint32 f = fondo();
        return manchaSi([f](Uint32 p) { return p != f; });
    }
    static std::vector<Uint32> foto()
    {
        std::vector<Uint32> v;
        v.reserve(kW * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                v.push_back(pixel(x, y));
        return v;
    }
};

// ---- inkeyM ----

struct CasoInkey {
    const char *nombre;
    std::vector<SDL_Event> cola;
    std::vector<int> respuestas;  // one call each, in order
    friend std::ostream &operator<<(std::ostream &os, const CasoInkey &c) { return os << c.nombre; }
};

class TecladoInkey : public Teclado, public ::testing::WithParamInterface<CasoInkey> {};

TEST_P(TecladoInkey, AnswersOneReleaseOrCloseRequestPerCall)
{
    for (SDL_Event e : GetParam().cola)
        ASSERT_EQ(SDL_PushEvent(&e), 0);
    int vez = 0;
    for (int r : GetParam().respuestas)
        EXPECT_EQ(inkeyM(), r) << "call " << ++vez;
    EXPECT_EQ(inkeyM(), 0) << "the queue is used up";
}

INSTANTIATE_TEST_SUITE_P(
    Teclado, TecladoInkey,
    ::testing::Values(
        CasoInkey{"empty queue", {}, {0}},
        CasoInkey{"press and release of a", {pulsa(SDLK_a), suelta(SDLK_a)}, {'A'}},
        CasoInkey{"press and motion dropped before two releases",
                  {pulsa(SDLK_x), cola::evento(SDL_MOUSEMOTION), suelta(SDLK_b), suelta(SDLK_c)},
                  {'B', 'C'}},
        CasoInkey{"window events dropped",
                  {cola::evento(SDL_ACTIVEEVENT), cola::evento(SDL_VIDEOEXPOSE),
                   cola::evento(SDL_MOUSEBUTTONDOWN), cola::evento(SDL_MOUSEBUTTONUP)},
                  {}},
        CasoInkey{"close request", {cola::evento(SDL_QUIT)}, {27}},
        CasoInkey{"release then close", {suelta(SDLK_x), cola::evento(SDL_QUIT)}, {'X', 27}},
        // Only a to z change; the codes either side of them and every other key come as sent.
        CasoInkey{"letters become capitals, nothing else changes",
                  {suelta(SDLK_z), suelta(SDLK_BACKQUOTE), suelta(123), suelta(SDLK_0),
                   suelta(SDLK_ESCAPE), suelta(SDLK_RETURN), suelta(SDLK_BACKSPACE),
                   suelta(SDLK_F1), suelta(SDLK_LSHIFT), suelta(SDLK_KP1), suelta(SDLK_UP)},
                  {'Z', '`', 123, '0', 27, 13, 8, SDLK_F1, SDLK_LSHIFT, SDLK_KP1, SDLK_UP}}),
    [](const ::testing::TestParamInfo<CasoInkey> &i) { return nombreDeCaso(i.param.nombre); });

TEST_F(Teclado, InkeyMLeavesTheEventsAfterTheReleaseQueued)
{
    cola::empujar({pulsa(SDLK_a), suelta(SDLK_a), pulsa(SDLK_b), cola::evento(SDL_MOUSEMOTION)});
    EXPECT_EQ(inkeyM(), 'A');
    EXPECT_EQ(cola::pendientes(), 2);
}

// ---- waitQuit ----

// Pushes events once the queue has been drained: it waits for the queue to be empty, gives the
// drain time to see it so, then pushes. Should the answer never be read, it pushes a rescue key
// so that the test fails instead of hanging.
class Tardio {
public:
    explicit Tardio(std::vector<SDL_Event> eventos)
        : hilo_([this, eventos]() mutable {
              while (cola::pendientes() > 0 && !parado())
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              if (esperar(std::chrono::milliseconds(600)))
                  return;
              for (SDL_Event &e : eventos)
                  SDL_PushEvent(&e);
              if (esperar(std::chrono::seconds(5)))
                  return;
              rescate_ = true;
              SDL_Event e = suelta(SDLK_F15);
              SDL_PushEvent(&e);
          })
    {
    }
    ~Tardio()
    {
        {
            std::lock_guard<std::mutex> l(m_);
            parar_ = true;
        }
        cv_.notify_all();
        hilo_.join();
    }
    bool rescate() const { return rescate_; }

private:
    bool parado()
    {
        std::lock_guard<std::mutex> l(m_);
        return parar_;
    }
    template <class D>
    bool esperar(D d)
    {
        std::unique_lock<std::mutex> l(m_);
        return cv_.wait_for(l, d, [this] { return parar_; });
    }

    std::mutex m_;
    std::condition_variable cv_;
    bool parar_ = false;
    std::atomic<bool> rescate_{false};
    std::thread hilo_;
};

struct CasoEspera {
    const char *nombre;
    std::vector<SDL_Event> antes;    // queued when waitQuit is called
    std::vector<SDL_Event> despues;  // arriving after the queue has been drained
    int respuesta;
    friend std::ostream &operator<<(std::ostream &os, const CasoEspera &c) { return os << c.nombre; }
};

class TecladoEspera : public Teclado, public ::testing::WithParamInterface<CasoEspera> {};

TEST_P(TecladoEspera, OnlyAFreshKeyAnswers)
{
    for (SDL_Event e : GetParam().antes)
        ASSERT_EQ(SDL_PushEvent(&e), 0);
    int r;
    bool rescate;
    {
        Tardio tardio(GetParam().despues);
        r = waitQuit();
        rescate = tardio.rescate();
    }
    ASSERT_FALSE(rescate) << "the key that came later was never read";
    EXPECT_EQ(r, GetParam().respuesta);
}

INSTANTIATE_TEST_SUITE_P(
    Teclado, TecladoEspera,
    ::testing::Values(
        CasoEspera{"any key", {}, {suelta(SDLK_a)}, 0},
        CasoEspera{"Escape", {}, {suelta(SDLK_ESCAPE)}, 1},
        CasoEspera{"close request", {}, {cola::evento(SDL_QUIT)}, 1},
        CasoEspera{"F1 is an ordinary key here", {}, {suelta(SDLK_F1)}, 0},
        CasoEspera{"the first release answers", {}, {suelta(SDLK_RETURN), suelta(SDLK_ESCAPE)}, 0},
        CasoEspera{"presses and motion do not answer",
                   {},
                   {pulsa(SDLK_ESCAPE), cola::evento(SDL_MOUSEMOTION), suelta(SDLK_SPACE)},
                   0},
        CasoEspera{"Escape queued before does not answer",
                   {suelta(SDLK_ESCAPE), pulsa(SDLK_ESCAPE), suelta(SDLK_ESCAPE)},
                   {suelta(SDLK_b)},
                   0},
        // A close request is never lost with the leftovers: it answers once they are gone.
        CasoEspera{"close queued among leftovers answers",
                   {suelta(SDLK_a), cola::evento(SDL_QUIT), suelta(SDLK_b)},
                   {},
                   1},
        CasoEspera{"keys queued before do not answer",
                   {suelta(SDLK_a), suelta(SDLK_b)},
                   {suelta(SDLK_ESCAPE)},
                   1},
        CasoEspera{"a key held when called answers at its release",
                   {pulsa(SDLK_ESCAPE)},
                   {suelta(SDLK_ESCAPE)},
                   1}),
    [](const ::testing::TestParamInfo<CasoEspera> &i) { return nombreDeCaso(i.param.nombre); });

// ---- inputc ----

// Every entry below is queued behind the ten releases the field throws away, and followed by
// spare Returns: an entry that read too far or too little fails instead of waiting for ever.
constexpr int kSobrantes = 3;

void teclear(const std::vector<SDL_Event> &eventos)
{
    for (SDL_Event e : eventos)
        ASSERT_EQ(SDL_PushEvent(&e), 0);
    for (int i = 0; i < kSobrantes; ++i)
        cola::soltar({SDLK_RETURN});
}

struct CasoCampo {
    const char *nombre;
    std::vector<SDL_Event> purga;  // empty: ten releases of Q
    std::vector<SDL_Event> teclas;
    std::string texto;
    friend std::ostream &operator<<(std::ostream &os, const CasoCampo &c) { return os << c.nombre; }
};

std::vector<SDL_Event> letras(const char *s)
{
    std::vector<SDL_Event> v;
    for (; *s; ++s)
        v.push_back(suelta(std::tolower(static_cast<unsigned char>(*s))));
    return v;
}
std::vector<SDL_Event> mas(std::vector<SDL_Event> a, const std::vector<SDL_Event> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const SDL_Event kIntro = suelta(SDLK_RETURN), kBorra = suelta(SDLK_BACKSPACE);

class TecladoCampo : public Teclado, public ::testing::WithParamInterface<CasoCampo> {};

TEST_P(TecladoCampo, ReturnsWhatWasTyped)
{
    const CasoCampo &c = GetParam();
    if (c.purga.empty())
        cola::rellenarPurga();
    else
        for (SDL_Event e : c.purga)
            ASSERT_EQ(SDL_PushEvent(&e), 0);
    teclear(c.teclas);
    const char *t = inputc(260, 120);
    EXPECT_EQ(std::string(t), c.texto);
    EXPECT_EQ(cola::pendientes(), kSobrantes) << "the entry reads nothing after its end";
    EXPECT_EQ(ColorDefault.r, 255);
    EXPECT_EQ(ColorDefault.g, 255);
    EXPECT_EQ(ColorDefault.b, 255);
}

INSTANTIATE_TEST_SUITE_P(
    Teclado, TecladoCampo,
    ::testing::Values(
        CasoCampo{"A B Backspace E Return", {}, mas(letras("AB"), {kBorra, suelta(SDLK_e), kIntro}),
                  "AE"},
        CasoCampo{"seven letters keep the first six", {}, mas(letras("ABCDEFG"), {kIntro}),
                  "ABCDEF"},
        CasoCampo{"seven letters and Backspace", {}, mas(letras("ABCDEFG"), {kBorra, kIntro}),
                  "ABCDE"},
        // A key typed into a full field is ignored, so Backspace then takes the sixth.
        CasoCampo{"full field ignores more keys", {},
                  mas(letras("ABCDEFGHI"), {kBorra, suelta(SDLK_z), kIntro}), "ABCDEZ"},
        CasoCampo{"Return first", {}, {kIntro}, ""},
        CasoCampo{"Backspace on an empty field", {}, mas({kBorra, kBorra}, mas(letras("A"), {kIntro})),
                  "A"},
        CasoCampo{"Escape keeps the text", {}, mas(letras("AB"), {suelta(SDLK_ESCAPE)}), "AB"},
        CasoCampo{"close request keeps the text", {}, mas(letras("A"), {cola::evento(SDL_QUIT)}),
                  "A"},
        CasoCampo{"keys of 256 and above add nothing", {},
                  {suelta(SDLK_LSHIFT), suelta(SDLK_a), suelta(SDLK_RSHIFT), suelta(SDLK_UP),
                   suelta(SDLK_F1), suelta(SDLK_KP1), suelta(SDLK_LCTRL), suelta(SDLK_b), kIntro},
                  "AB"},
        CasoCampo{"digits, blank and punctuation", {},
                  {suelta(SDLK_1), suelta(SDLK_2), suelta(SDLK_SPACE), suelta(SDLK_MINUS),
                   suelta(SDLK_PERIOD), kIntro},
                  "12 -."},
        CasoCampo{"a code below 256 adds its byte", {}, {suelta(SDLK_WORLD_0), kIntro}, "\xA0"},
        CasoCampo{"presses and motion are not typed", {},
                  {pulsa(SDLK_a), suelta(SDLK_a), cola::evento(SDL_MOUSEMOTION), pulsa(SDLK_b),
                   suelta(SDLK_b), kIntro},
                  "AB"},
        // The first ten releases and everything queued before them are the game's leftovers.
        CasoCampo{"released during the pause, not typed",
                  mas({cola::evento(SDL_MOUSEMOTION), pulsa(SDLK_x)},
                      mas(std::vector<SDL_Event>(cola::kPurgaCampo - 1, suelta(SDLK_q)),
                          {suelta(SDLK_x)})),
                  mas(letras("Y"), {kIntro}), "Y"},
        CasoCampo{"Return during the pause does not end it",
                  mas(std::vector<SDL_Event>(cola::kPurgaCampo - 1, suelta(SDLK_q)), {kIntro}),
                  mas(letras("OK"), {kIntro}), "OK"}),
    [](const ::testing::TestParamInfo<CasoCampo> &i) { return nombreDeCaso(i.param.nombre); });

// A close request among the leftovers ends the entry with the empty text once the ten calls
// have run, and what was typed after them is left for later.
TEST_F(Teclado, CloseRequestDuringThePauseEndsTheEntryAtOnce)
{
    std::vector<SDL_Event> purga(cola::kPurgaCampo, suelta(SDLK_q));
    purga[cola::kPurgaCampo / 2] = cola::evento(SDL_QUIT);
    const std::vector<SDL_Event> tecleado = mas(letras("AB"), {kIntro});
    for (SDL_Event e : mas(purga, tecleado))
        ASSERT_EQ(SDL_PushEvent(&e), 0);
    EXPECT_EQ(std::string(inputc(260, 120)), "");
    EXPECT_EQ(cola::pendientes(), static_cast<int>(tecleado.size()));
}

TEST_F(Teclado, EveryEntryStartsEmpty)
{
    cola::rellenarPurga();
    teclear(mas(letras("ABC"), {kIntro}));
    char *primero = inputc(260, 120);
    ASSERT_EQ(std::string(primero), "ABC");
    cola::vaciar();
    cola::rellenarPurga();
    teclear(mas(letras("D"), {kIntro}));
    char *segundo = inputc(260, 120);
    EXPECT_EQ(std::string(segundo), "D");
    EXPECT_EQ(segundo, primero) << "the text lives in the one buffer";
}

// The field is painted dark green over bar(x, y, x + 100, y + 20), and repainted before the text
// is drawn again: text rubbed out leaves no trace.
TEST_F(Teclado, FieldIsRepaintedAtEveryKey)
{
    cola::rellenarPurga();
    teclear(mas(letras("WM"), {kBorra, kBorra, kIntro}));
    EXPECT_EQ(std::string(inputc(100, 200)), "");
    EXPECT_EQ(mancha(rgb(0, 100, 0)), (Mancha{101 * 20, 100, 200, 200, 219}));
    EXPECT_EQ(tinta().n, 101 * 20) << "nothing but the field";
}

TEST_F(Teclado, TextShowsInWhiteInsideTheField)
{
    cola::rellenarPurga();
    teclear(mas(letras("AB"), {kIntro}));
    EXPECT_EQ(std::string(inputc(100, 200)), "AB");
    const Mancha blanco = mancha(rgb(255, 255, 255));
    EXPECT_GT(blanco.n, 0);
    EXPECT_GE(blanco.x0, 100);
    EXPECT_GE(blanco.y0, 200);
    EXPECT_LE(blanco.x1, 200);
    EXPECT_LE(blanco.y1, 219);
    EXPECT_EQ(mancha(rgb(0, 100, 0)).n + blanco.n, 101 * 20) << "the field shows green and white";
    EXPECT_EQ(tinta().n, 101 * 20) << "nothing outside the field";
}

// ---- TrueType text ----

TEST_F(Teclado, PrintcDrawsInTheCurrentColourFromItsCorner)
{
    setcolor(0, 100, 0);
    printc(100, 200, "AE");
    const Mancha t = tinta();
    EXPECT_GT(t.n, 0);
    EXPECT_EQ(mancha(rgb(0, 100, 0)), t) << "solid text, one colour";
    EXPECT_GE(t.x0, 100);
    EXPECT_GE(t.y0, 200);
    EXPECT_LT(t.x1, 100 + 60);
    EXPECT_LT(t.y1, 200 + 30);
    EXPECT_EQ(ColorDefault.g, 100) << "the colour is left as it was";
}

TEST_F(Teclado, EmptyTextDrawsNothing)
{
    printc(100, 200, "");
    impri(100, 200, 0);
    EXPECT_EQ(tinta().n, 0);
}

// A number and a character are drawn exactly as the text that spells them.
struct CasoTexto {
    const char *nombre;
    void (*dibujar)(int x, int y);
    const char *texto;
    friend std::ostream &operator<<(std::ostream &os, const CasoTexto &c) { return os << c.nombre; }
};

class TecladoTexto : public Teclado, public ::testing::WithParamInterface<CasoTexto> {};

TEST_P(TecladoTexto, DrawsAsItsText)
{
    GetParam().dibujar(50, 60);
    const std::vector<Uint32> dibujado = foto();
    EXPECT_GT(tinta().n, 0);
    limpiar();
    printc(50, 60, GetParam().texto);
    EXPECT_TRUE(foto() == dibujado) << "differs from printc of \"" << GetParam().texto << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Teclado, TecladoTexto,
    ::testing::Values(
        CasoTexto{"minus forty", [](int x, int y) { printn(x, y, -40); }, "-40"},
        CasoTexto{"zero", [](int x, int y) { printn(x, y, 0); }, "0"},
        CasoTexto{"low 32 bits", [](int x, int y) { printn(x, y, 4294967296L + 7); }, "7"},
        CasoTexto{"low 32 bits signed", [](int x, int y) { printn(x, y, 2147483648L); },
                  "-2147483648"},
        CasoTexto{"capital", [](int x, int y) { impri(x, y, 'A'); }, "A"},
        CasoTexto{"Latin 1 byte",
                  [](int x, int y) { impri(x, y, static_cast<char>(0xC9)); }, "\xC9"}),
    [](const ::testing::TestParamInfo<CasoTexto> &i) { return nombreDeCaso(i.param.nombre); });

TEST_F(Teclado, PrintnDrawsTheMinusSign)
{
    printn(50, 60, 40);
    const Mancha sin = tinta();
    limpiar();
    printn(50, 60, -40);
    EXPECT_GT(tinta().x1, sin.x1);
}

}  // namespace
