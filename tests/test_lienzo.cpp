// test_lienzo.cpp -- the graphics layer: colour, pixels, lines, boxes, bars, loading and blits
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pantalla.h"

namespace {

using Punto = std::pair<int, int>;  // (x, y)
using Puntos = std::set<Punto>;

Puntos columna(int x, int yDesde, int yHasta)
{
    Puntos p;
    for (int y = yDesde; y <= yHasta; ++y)
        p.insert({x, y});
    return p;
}

Puntos fila(int y, int xDesde, int xHasta)
{
    Puntos p;
    for (int x = xDesde; x <= xHasta; ++x)
        p.insert({x, y});
    return p;
}

// A sloped line as the game describes it: traced downwards from the end with the smaller y, the
// minor coordinate having moved floor(k * minor / major) after k steps.
Puntos trazoInclinado(int x1, int y1, int x2, int y2)
{
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int paso = x2 > x1 ? 1 : -1;
    const int dx = std::abs(x2 - x1), dy = y2 - y1;
    Puntos p;
    if (dx > dy)
        for (int k = 0; k <= dx; ++k)
            p.insert({x1 + paso * k, y1 + k * dy / dx});
    else
        for (int k = 0; k <= dy; ++k)
            p.insert({x1 + paso * (k * dx / dy), y1 + k});
    return p;
}

class Lienzo : public Pantalla {
public:
    using Mancha = Pantalla::Mancha;  // for the tables of cases

protected:
    void SetUp() override
    {
        Pantalla::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ColorDefault = SDL_Color{0, 100, 0, 0};
        SDL_FillRect(screen, nullptr, fondo());
    }

    static Uint32 tinta() { return rgb(0, 100, 0); }

    // Every screen pixel that no longer shows the fill.
    static Puntos pintados()
    {
        Puntos p;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (pixel(x, y) != fondo())
                    p.insert({x, y});
        return p;
    }
    // What was drawn is exactly the points given, all in the current colour.
    static ::testing::AssertionResult soloEn(const Puntos &esperados)
    {
        const Puntos p = pintados();
        for (const Punto &q : p)
            if (pixel(q.first, q.second) != tinta())
                return ::testing::AssertionFailure()
                       << "(" << q.first << "," << q.second << ") is not in the current colour";
        if (p == esperados)
            return ::testing::AssertionSuccess();
        auto r = ::testing::AssertionFailure();
        for (const Punto &q : p)
            if (!esperados.count(q))
                r << " extra (" << q.first << "," << q.second << ")";
        for (const Punto &q : esperados)
            if (!p.count(q))
                r << " missing (" << q.first << "," << q.second << ")";
        return r;
    }
};

// A small surface put in place of the screen over a buffer with guard bytes all round it: guard
// rows above and below and guard pixels on both sides of every row. A write that leaves the
// surface lands in a guard.
class Cercada {
public:
    static constexpr int kGuarda = 3;
    static constexpr Uint8 kRelleno = 0xA5;

    Cercada(int w, int h, int bits = 32) : w_(w), h_(h), bytes_(bits / 8)
    {
        pitch_ = (w + 2 * kGuarda) * bytes_;
        datos_.assign(static_cast<size_t>(pitch_) * (h + 2 * kGuarda), kRelleno);
        Uint32 rm = 0, gm = 0, bm = 0;
        if (bits == 32 || bits == 24) {
            rm = 0xFF0000;
            gm = 0xFF00;
            bm = 0xFF;
        } else if (bits == 16) {
            rm = 0xF800;
            gm = 0x07E0;
            bm = 0x001F;
        }
        s_ = SDL_CreateRGBSurfaceFrom(datos_.data() + inicio(), w, h, bits, pitch_, rm, gm, bm, 0);
        anterior_ = screen;
        screen = s_;
    }
    ~Cercada()
    {
        screen = anterior_;
        SDL_FreeSurface(s_);
    }
    Cercada(const Cercada &) = delete;
    Cercada &operator=(const Cercada &) = delete;

    SDL_Surface *superficie() const { return s_; }
    size_t offset(int x, int y) const { return inicio() + y * pitch_ + x * bytes_; }
    Uint8 byte(size_t at) const { return datos_[at]; }
    size_t tam() const { return datos_.size(); }

    // Bytes outside the surface's own pixels that were written.
    int guardasTocadas() const
    {
        int n = 0;
        for (size_t i = 0; i < datos_.size(); ++i)
            if (!dentro(i) && datos_[i] != kRelleno)
                ++n;
        return n;
    }
    // Pixels of the surface with any byte written.
    Puntos pintados() const
    {
        Puntos p;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                for (int b = 0; b < bytes_; ++b)
                    if (datos_[offset(x, y) + b] != kRelleno)
                        p.insert({x, y});
        return p;
    }

private:
    size_t inicio() const { return kGuarda * pitch_ + kGuarda * bytes_; }
    bool dentro(size_t i) const
    {
        const int y = static_cast<int>(i / pitch_) - kGuarda;
        const int xb = static_cast<int>(i % pitch_) - kGuarda * bytes_;
        return y >= 0 && y < h_ && xb >= 0 && xb < w_ * bytes_;
    }

    int w_, h_, bytes_, pitch_;
    std::vector<Uint8> datos_;
    SDL_Surface *s_;
    SDL_Surface *anterior_;
};

// ---- Colour and single pixels ----

TEST_F(Lienzo, PlottedPixelHoldsTheMappedColourLeastSignificantByteFirst)
{
    ColorDefault = SDL_Color{255, 255, 255, 0};  // as at program start
    setcolor(0, 100, 0);
    EXPECT_EQ(ColorDefault.r, 0);
    EXPECT_EQ(ColorDefault.g, 100);
    EXPECT_EQ(ColorDefault.b, 0);
    EXPECT_EQ(ColorDefault.unused, 0);
    plot(3, 4);
    const Uint32 v = SDL_MapRGB(screen->format, 0, 100, 0);
    const Uint8 *p = static_cast<const Uint8 *>(screen->pixels) + 4 * screen->pitch + 3 * 4;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p[i], static_cast<Uint8>(v >> (8 * i))) << "byte " << i;
    EXPECT_TRUE(soloEn({{3, 4}}));
}

TEST_F(Lienzo, SetcolorLeavesTheFourthByteAlone)
{
    ColorDefault.unused = 7;
    setcolor(1, 2, 3);
    EXPECT_EQ(ColorDefault.unused, 7);
}

// The colour's fourth byte plays no part in the pixel.
TEST_F(Lienzo, PutpixelUsesOnlyRedGreenAndBlue)
{
    putpixel(10, 11, SDL_Color{0, 100, 0, 99});
    EXPECT_TRUE(soloEn({{10, 11}}));
}

// Each depth gets exactly its own number of bytes, low byte first; neighbours keep theirs.
class LienzoProfundidad : public Lienzo, public ::testing::WithParamInterface<int> {};

TEST_P(LienzoProfundidad, PutpixelStoresBytesPerPixelLowBytes)
{
    Cercada c(8, 5, GetParam());
    const Uint32 v = SDL_MapRGB(c.superficie()->format, 200, 100, 50);
    putpixel(3, 2, SDL_Color{200, 100, 50, 0});
    const int bytes = GetParam() / 8;
    const size_t at = c.offset(3, 2);
    for (size_t i = 0; i < c.tam(); ++i) {
        if (i >= at && i < at + bytes)
            EXPECT_EQ(c.byte(i), static_cast<Uint8>(v >> (8 * (i - at)))) << "byte " << i - at;
        else
            EXPECT_EQ(c.byte(i), Cercada::kRelleno) << "byte " << i << " of the buffer";
    }
}

INSTANTIATE_TEST_SUITE_P(Lienzo, LienzoProfundidad, ::testing::Values(8, 16, 24, 32),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return std::to_string(i.param) + "bits";
                         });

// ---- Lines ----

struct CasoLinea {
    int x1, y1, x2, y2;
    Puntos pixeles;
    friend std::ostream &operator<<(std::ostream &os, const CasoLinea &c)
    {
        return os << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")";
    }
};

class LienzoLinea : public Lienzo, public ::testing::WithParamInterface<CasoLinea> {};

TEST_P(LienzoLinea, DrawsExactlyItsPixelsWhicheverEndComesFirst)
{
    const CasoLinea &c = GetParam();
    line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_TRUE(soloEn(c.pixeles));
    limpiar();
    line(c.x2, c.y2, c.x1, c.y1);
    EXPECT_TRUE(soloEn(c.pixeles)) << "ends swapped";
}

INSTANTIATE_TEST_SUITE_P(
    Lienzo, LienzoLinea,
    ::testing::Values(
        // The error starts at 0, so the run at the start is the longest and the end stands alone.
        CasoLinea{0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}}},
        CasoLinea{0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}}},
        CasoLinea{0, 0, 2, 5, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}}},
        CasoLinea{10, 0, 8, 5, {{10, 0}, {10, 1}, {10, 2}, {9, 3}, {9, 4}, {8, 5}}},
        CasoLinea{8, 5, 10, 0, {{10, 0}, {10, 1}, {10, 2}, {9, 3}, {9, 4}, {8, 5}}},
        CasoLinea{3, 3, 0, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        CasoLinea{100, 100, 101, 110,
                  [] {
                      Puntos p = columna(100, 100, 109);
                      p.insert({101, 110});
                      return p;
                  }()},
        CasoLinea{7, 7, 7, 7, {{7, 7}}},
        // Straight lines are cut to the screen along their length.
        CasoLinea{5, 470, 5, 490, columna(5, 470, 479)},
        CasoLinea{600, 7, 700, 7, fila(7, 600, 639)},
        CasoLinea{3, -100, 3, 1000, columna(3, 0, 479)},
        CasoLinea{-20, 9, 20, 9, fila(9, 0, 20)},
        CasoLinea{5, -10, 5, -5, {}},
        CasoLinea{5, 485, 5, 500, {}},
        CasoLinea{650, 9, 700, 9, {}},
        CasoLinea{-9, 9, -2, 9, {}}));

// Every sloped line from the centre of a small surface to each of its pixels, and back.
TEST_F(Lienzo, SlopedLinesMoveTheMinorCoordinateByTheFloorOfTheRatio)
{
    for (int x = 0; x < 25; ++x)
        for (int y = 0; y < 25; ++y) {
            if (x == 12 || y == 12)
                continue;
            for (bool alReves : {false, true}) {
                Cercada limpia(25, 25);
                if (alReves)
                    line(x, y, 12, 12);
                else
                    line(12, 12, x, y);
                ASSERT_EQ(limpia.pintados(), trazoInclinado(12, 12, x, y))
                    << "to (" << x << "," << y << ")" << (alReves ? " reversed" : "");
            }
        }
}

TEST_F(Lienzo, ScreenLongDiagonalsEndInTheirCorners)
{
    line(0, 0, 639, 479);
    EXPECT_TRUE(soloEn(trazoInclinado(0, 0, 639, 479)));
    EXPECT_EQ(pintados().size(), 640u);
    limpiar();
    line(0, 479, 639, 0);
    EXPECT_TRUE(soloEn(trazoInclinado(639, 0, 0, 479)));
}

// ---- Boxes ----

TEST_F(Lienzo, BoxClampsNegativeCornersAndDrawsTheFourEdges)
{
    Puntos borde = fila(4, 0, 10);
    for (const Puntos &p : {fila(20, 0, 10), columna(0, 4, 20), columna(10, 4, 20)})
        borde.insert(p.begin(), p.end());
    box(-3, 4, 10, 20);
    EXPECT_TRUE(soloEn(borde));
    limpiar();
    box(10, 20, -3, 4);
    EXPECT_TRUE(soloEn(borde)) << "corners the other way round";
}

// ---- Bars ----

struct CasoBarra {
    int x1, y1, x2, y2;
    Lienzo::Mancha relleno;  // a full rectangle: its pixel count is its area
    friend std::ostream &operator<<(std::ostream &os, const CasoBarra &c)
    {
        return os << "bar(" << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2 << ")";
    }
};

class LienzoBarra : public Lienzo, public ::testing::WithParamInterface<CasoBarra> {};

TEST_P(LienzoBarra, FillsColumnsX1ToX2AndRowsY1UpToY2)
{
    const CasoBarra &c = GetParam();
    bar(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(mancha(tinta()), c.relleno);
    EXPECT_EQ(pintados().size(), static_cast<size_t>(c.relleno.n)) << "nothing else changes";
}

constexpr Lienzo::Mancha kNada{0, -1, -1, -1, -1};

INSTANTIATE_TEST_SUITE_P(
    Lienzo, LienzoBarra,
    ::testing::Values(
        // The title screen's clear: the bottom row keeps what it showed.
        CasoBarra{0, 0, 800, 600, {640 * 479, 0, 0, 639, 478}},
        // The name field.
        CasoBarra{260, 120, 360, 140, {101 * 20, 260, 120, 360, 139}},
        CasoBarra{100, 50, 200, 70, {101 * 20, 100, 50, 200, 69}},
        CasoBarra{200, 70, 100, 50, {101 * 20, 100, 50, 200, 69}},
        CasoBarra{200, 50, 100, 70, {101 * 20, 100, 50, 200, 69}},
        CasoBarra{100, 70, 200, 50, {101 * 20, 100, 50, 200, 69}},
        CasoBarra{-5, -5, 3, 2, {4 * 2, 0, 0, 3, 1}},
        CasoBarra{10, 10, 10, 10, kNada},
        CasoBarra{10, 10, 10, 12, {2, 10, 10, 10, 11}},
        CasoBarra{10, 10, 40, 10, kNada},
        CasoBarra{630, 475, 1000, 1000, {10 * 4, 630, 475, 639, 478}},
        // Wholly off the surface: clamped onto its edge, or to nothing.
        CasoBarra{700, 10, 800, 20, {10, 639, 10, 639, 19}},
        CasoBarra{-20, -20, -10, -10, kNada}));

// ---- Nothing is written off the surface ----

struct CasoFuera {
    const char *nombre;
    void (*dibujar)(int w, int h);
    Puntos (*dentro)(int w, int h);  // what shows on the surface
    friend std::ostream &operator<<(std::ostream &os, const CasoFuera &c) { return os << c.nombre; }
};

class LienzoFuera : public Lienzo, public ::testing::WithParamInterface<CasoFuera> {};

TEST_P(LienzoFuera, DrawsOnlyOnTheSurface)
{
    const int w = 16, h = 8;
    Cercada c(w, h);
    GetParam().dibujar(w, h);
    EXPECT_EQ(c.guardasTocadas(), 0);
    EXPECT_EQ(c.pintados(), GetParam().dentro(w, h));
}

Puntos nada(int, int) { return {}; }

INSTANTIATE_TEST_SUITE_P(
    Lienzo, LienzoFuera,
    ::testing::Values(
        CasoFuera{"putpixel left of row 1",
                  [](int, int) { putpixel(-1, 1, ColorDefault); }, nada},
        CasoFuera{"putpixel right of row 1",
                  [](int w, int) { putpixel(w, 1, ColorDefault); }, nada},
        CasoFuera{"putpixel above and below",
                  [](int, int h) {
                      putpixel(2, -1, ColorDefault);
                      putpixel(2, h, ColorDefault);
                  },
                  nada},
        CasoFuera{"plot far away",
                  [](int, int) {
                      plot(INT_MIN, INT_MIN);
                      plot(INT_MAX, INT_MAX);
                      plot(100000, 3);
                      plot(3, -100000);
                  },
                  nada},
        CasoFuera{"vertical lines beside the surface",
                  [](int w, int h) {
                      line(-1, 0, -1, h - 1);
                      line(w, -5, w, h + 5);
                  },
                  nada},
        CasoFuera{"horizontal lines above and below",
                  [](int w, int h) {
                      line(0, -1, w - 1, -1);
                      line(-5, h, w + 5, h);
                  },
                  nada},
        CasoFuera{"sloped line across the surface and beyond",
                  [](int w, int h) { line(-5, -3, w + 5, h + 3); },
                  [](int w, int h) {
                      Puntos p;
                      for (const Punto &q : trazoInclinado(-5, -3, w + 5, h + 3))
                          if (q.first >= 0 && q.first < w && q.second >= 0 && q.second < h)
                              p.insert(q);
                      return p;
                  }},
        CasoFuera{"sloped line wholly outside", [](int w, int) { line(w + 1, 0, w + 9, 4); },
                  nada},
        CasoFuera{"box past the bottom right",
                  [](int w, int h) { box(w - 3, h - 3, w + 10, h + 10); },
                  [](int w, int h) {
                      Puntos p = fila(h - 3, w - 3, w - 1);
                      const Puntos l = columna(w - 3, h - 3, h - 1);
                      p.insert(l.begin(), l.end());
                      return p;
                  }},
        // The bar follows the surface in place of the screen, not the 640 x 480 mode.
        CasoFuera{"title-screen bar", [](int, int) { bar(0, 0, 800, 600); },
                  [](int w, int h) {
                      Puntos p;
                      for (int y = 0; y < h - 1; ++y) {
                          const Puntos f = fila(y, 0, w - 1);
                          p.insert(f.begin(), f.end());
                      }
                      return p;
                  }}),
    [](const ::testing::TestParamInfo<CasoFuera> &i) {
        std::string n;
        for (const char *c = i.param.nombre; *c; ++c)
            n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return n;
    });

// ---- Clearing the screen ----

TEST_F(Lienzo, ClsTakesTheLowEightBitsOfEachComponent)
{
    cls(256, 0, 0);
    EXPECT_EQ(mancha(rgb(0, 0, 0)), (Mancha{kW * kH, 0, 0, kW - 1, kH - 1}));
    cls(0x1FF, 0x107, 3);
    EXPECT_EQ(mancha(rgb(255, 7, 3)), (Mancha{kW * kH, 0, 0, kW - 1, kH - 1}));
}

// ---- Loading ----

const std::string kDir = ASSET_DIR;
const std::string kFondo = kDir + "/nave0.jpg", kHoja = kDir + "/nave.png",
                  kLetra = kDir + "/letra.ttf";
const std::string kFalta = "/no/such/folder/falta.png";

class LienzoCarga : public Lienzo {
protected:
    void SetUp() override
    {
        Lienzo::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // What was there before the call, to tell a global left alone from one loaded anew.
        fondoPrevio = background = superficie(4, 4, 0);
        hojaPrevia = dots = superficie(4, 4, 0);
        letraPrevia = font = TTF_OpenFont(kLetra.c_str(), 12);
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override
    {
        liberar(background, fondoPrevio);
        liberar(dots, hojaPrevia);
        SDL_FreeSurface(fondoPrevio);
        SDL_FreeSurface(hojaPrevia);
        if (font != letraPrevia && font != nullptr)
            TTF_CloseFont(font);
        TTF_CloseFont(letraPrevia);
        background = dots = nullptr;
        font = nullptr;
    }
    static void liberar(SDL_Surface *s, SDL_Surface *previa)
    {
        if (s != previa)
            SDL_FreeSurface(s);
    }

    // load_files with what it printed.
    static int cargar(const char *f, const char *h, const char *l, std::string &salida)
    {
        ::testing::internal::CaptureStdout();
        const int r = load_files(f, h, l);
        fflush(stdout);
        salida = ::testing::internal::GetCapturedStdout();
        return r;
    }

    SDL_Surface *fondoPrevio = nullptr, *hojaPrevia = nullptr;
    TTF_Font *letraPrevia = nullptr;
};

TEST_F(LienzoCarga, NullNamesLoadNothingAndSucceed)
{
    std::string salida;
    EXPECT_EQ(cargar(nullptr, nullptr, nullptr, salida), 1);
    EXPECT_EQ(salida, "");
    EXPECT_EQ(background, fondoPrevio);
    EXPECT_EQ(dots, hojaPrevia);
    EXPECT_EQ(font, letraPrevia);
}

TEST_F(LienzoCarga, TheGamesFilesLoadWithoutAWord)
{
    std::string salida;
    EXPECT_EQ(cargar(kFondo.c_str(), kHoja.c_str(), kLetra.c_str(), salida), 1);
    EXPECT_EQ(salida, "");
    ASSERT_NE(background, nullptr);
    EXPECT_NE(background, fondoPrevio);
    EXPECT_EQ(background->w, 640);
    EXPECT_EQ(background->h, 480);
    ASSERT_NE(dots, nullptr);
    EXPECT_NE(dots, hojaPrevia);
    EXPECT_NE(font, nullptr);
    EXPECT_NE(font, letraPrevia);
}

TEST_F(LienzoCarga, MissingBackgroundStopsBeforeTheSheet)
{
    std::string salida;
    EXPECT_EQ(cargar(kFalta.c_str(), kHoja.c_str(), kLetra.c_str(), salida), 0);
    EXPECT_EQ(salida, "Error al cargar " + kFalta + "\n");
    EXPECT_EQ(background, nullptr);
    EXPECT_EQ(dots, hojaPrevia);
    EXPECT_EQ(font, letraPrevia);
}

TEST_F(LienzoCarga, MissingSheetAfterTheBackgroundLoaded)
{
    std::string salida;
    EXPECT_EQ(cargar(kFondo.c_str(), kFalta.c_str(), kLetra.c_str(), salida), 0);
    EXPECT_EQ(salida, "Error al cargar " + kFalta + "\n");
    ASSERT_NE(background, nullptr);
    EXPECT_NE(background, fondoPrevio);
    EXPECT_EQ(dots, nullptr);
    EXPECT_EQ(font, letraPrevia);
}

TEST_F(LienzoCarga, MissingFontAfterBothPictures)
{
    std::string salida;
    EXPECT_EQ(cargar(kFondo.c_str(), kHoja.c_str(), kFalta.c_str(), salida), 0);
    EXPECT_EQ(salida, "Error cargando Font\n");
    EXPECT_NE(background, fondoPrevio);
    EXPECT_NE(background, nullptr);
    EXPECT_NE(dots, hojaPrevia);
    EXPECT_NE(dots, nullptr);
    EXPECT_EQ(font, nullptr);
}

// ---- Colour key and blit positions ----

// A 4 x 4 red picture, saved and loaded back as the game loads its pictures, with one pixel
// exactly cyan at (1, 1) and one a shade off cyan at (2, 1).
class LienzoBlit : public Lienzo {
protected:
    void SetUp() override
    {
        Lienzo::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 24, 0xFF0000, 0xFF00, 0xFF, 0);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 0, 0));
        ponPixel(s, 1, 1, SDL_MapRGB(s->format, 0, 255, 255));
        ponPixel(s, 2, 1, SDL_MapRGB(s->format, 0, 255, 254));
        archivo = ::testing::TempDir() + "kiro_lienzo_" + std::to_string(getpid()) + ".bmp";
        ASSERT_EQ(SDL_SaveBMP(s, archivo.c_str()), 0);
        SDL_FreeSurface(s);
        foto = load_image(archivo.c_str());
        ASSERT_NE(foto, nullptr);
    }
    void TearDown() override
    {
        SDL_FreeSurface(foto);
        std::remove(archivo.c_str());
    }

    static Uint32 rojo() { return rgb(200, 0, 0); }

    // The red of the picture, clipped to the screen, with its corner at (x, y).
    static Mancha rojoEn(int x, int y)
    {
        Mancha m = {0, -1, -1, -1, -1};
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                const int px = x + i, py = y + j;
                if ((j == 1 && (i == 1 || i == 2)) || px < 0 || py < 0 || px >= kW || py >= kH)
                    continue;
                m.sumar(px, py);
            }
        return m;
    }

    std::string archivo;
    SDL_Surface *foto = nullptr;
};

TEST_F(LienzoBlit, ExactCyanLetsTheScreenShowThroughAndNothingElseDoes)
{
    apply_surface(100, 50, foto, screen);
    EXPECT_EQ(pixel(101, 51), fondo());
    EXPECT_EQ(pixel(102, 51), rgb(0, 255, 254));
    EXPECT_EQ(mancha(rojo()), rojoEn(100, 50));
}

struct CasoPosicion {
    int x, y;
    int llegaX, llegaY;  // where the picture's corner lands
    friend std::ostream &operator<<(std::ostream &os, const CasoPosicion &c)
    {
        return os << "(" << c.x << "," << c.y << ")";
    }
};

class LienzoPosicion : public LienzoBlit, public ::testing::WithParamInterface<CasoPosicion> {};

// Only the low 16 bits of a position count, taken as a signed value.
TEST_P(LienzoPosicion, KeepsTheLowSixteenBitsSigned)
{
    const CasoPosicion &c = GetParam();
    apply_surface(c.x, c.y, foto, screen);
    EXPECT_EQ(mancha(rojo()), rojoEn(c.llegaX, c.llegaY));
    limpiar();
    SDL_Rect todo = {0, 0, 4, 4};
    apply_surfaceB(c.x, c.y, foto, screen, &todo);
    EXPECT_EQ(mancha(rojo()), rojoEn(c.llegaX, c.llegaY)) << "with a source rectangle";
}

INSTANTIATE_TEST_SUITE_P(Lienzo, LienzoPosicion,
                         ::testing::Values(CasoPosicion{32768, 10, -32768, 10},
                                           CasoPosicion{10, 32768, 10, -32768},
                                           CasoPosicion{40000, 40000, -25536, -25536},
                                           CasoPosicion{65535, 10, -1, 10},
                                           CasoPosicion{65536 + 30, 20, 30, 20},
                                           CasoPosicion{30, -65536 + 20, 30, 20}));

TEST_F(LienzoBlit, SourceRectangleIsCutOutAndKeepsItsKey)
{
    SDL_Rect clip = {1, 1, 2, 2};  // the cyan pixel at its corner
    apply_surfaceB(300, 200, foto, screen, &clip);
    EXPECT_EQ(pixel(300, 200), fondo());
    EXPECT_EQ(pixel(301, 200), rgb(0, 255, 254));
    EXPECT_EQ(mancha(rojo()), (Mancha{2, 300, 201, 301, 201}));
    EXPECT_EQ(clip.x, 1);
    EXPECT_EQ(clip.w, 2) << "the source rectangle is only read";
}

}  // namespace
