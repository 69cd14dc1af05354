// Checks that the generated sprite sheet, background, icons and sounds are what the game loads and expects.
#include <gtest/gtest.h>

#include "SDL.h"
#include "SDL_image.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::string kAssetDir = ASSET_DIR;

std::string asset(const std::string& name)
{
    return kAssetDir + "/" + name;
}

std::vector<std::uint8_t> read_bytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint32_t big_endian32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
}

std::uint32_t little_endian(const std::vector<std::uint8_t>& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[at + i];
    return value;
}

// Each table row below has a name: it labels the test and the failure messages.
struct NamedCase {
    const char* name;
    friend std::ostream& operator<<(std::ostream& out, const NamedCase& c) { return out << c.name; }
};

// Test names may hold only letters, digits and underscores.
const auto kCaseName = [](const auto& info) {
    std::string label;
    for (char c : std::string(info.param.name))
        label += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return label;
};

// ---- PNG headers ------------------------------------------------------------------------------------------

constexpr int kPngColourRgb = 2;
constexpr int kPngColourRgba = 6;

struct PngCase : NamedCase {
    std::uint32_t width, height;
    int colour_type;
};

class PngHeader : public testing::TestWithParam<PngCase> {};

// The sheet must be plain RGB: the game keys transparency off cyan and an alpha channel would override that.
TEST_P(PngHeader, HasExpectedSizeAndColourType)
{
    constexpr std::size_t kWidthAt = 16, kHeightAt = 20, kBitDepthAt = 24, kColourTypeAt = 25; // IHDR fields
    constexpr int kBitDepth = 8;
    const PngCase& c = GetParam();
    const auto bytes = read_bytes(asset(c.name));
    ASSERT_GT(bytes.size(), kColourTypeAt) << c.name << " is missing or truncated";
    EXPECT_EQ(big_endian32(bytes, kWidthAt), c.width);
    EXPECT_EQ(big_endian32(bytes, kHeightAt), c.height);
    EXPECT_EQ(bytes[kBitDepthAt], kBitDepth);
    EXPECT_EQ(bytes[kColourTypeAt], c.colour_type);
}

INSTANTIATE_TEST_SUITE_P(Images, PngHeader,
                         testing::Values(PngCase{{"nave.png"}, 256, 384, kPngColourRgb},
                                         PngCase{{"kiro-16.png"}, 16, 16, kPngColourRgba},
                                         PngCase{{"kiro-24.png"}, 24, 24, kPngColourRgba},
                                         PngCase{{"kiro-32.png"}, 32, 32, kPngColourRgba},
                                         PngCase{{"kiro-48.png"}, 48, 48, kPngColourRgba},
                                         PngCase{{"kiro-64.png"}, 64, 64, kPngColourRgba},
                                         PngCase{{"kiro-128.png"}, 128, 128, kPngColourRgba},
                                         PngCase{{"kiro-256.png"}, 256, 256, kPngColourRgba}),
                         kCaseName);

// ---- Sprite sheet -----------------------------------------------------------------------------------------

constexpr int kSheetWidth = 256;
constexpr int kSheetHeight = 384;
constexpr int kCell = 16;
constexpr int kGridColumns = 16;
constexpr int kGridSide = kGridColumns * kCell; // the glyph grid is 16x16 cells at the top-left

struct Rect {
    int x, y, width, height;

    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

struct SpriteCase : NamedCase {
    Rect cell;
};

// Where the game blits each sprite from.
const SpriteCase kSpriteCells[] = {
    {{"ship_frame_1"}, {0, 348, 48, 24}},      {{"ship_frame_2"}, {48, 348, 48, 24}},
    {{"ship_destroyed_1"}, {96, 348, 48, 24}}, {{"ship_destroyed_2"}, {144, 348, 48, 24}},
    {{"shot"}, {32, 372, 32, 4}},              {{"enemy_1"}, {24, 324, 24, 24}},
    {{"enemy_2"}, {48, 324, 24, 24}},          {{"enemy_3"}, {72, 324, 24, 24}},
    {{"explosion_1"}, {24, 300, 24, 24}},      {{"explosion_2"}, {48, 300, 24, 24}},
};

class Sheet {
public:
    static const Sheet& get()
    {
        static const Sheet sheet;
        return sheet;
    }

    bool loaded() const { return !pixels_.empty(); }

    // The colour key, cyan, is the game's transparent colour.
    bool is_key(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * kSheetWidth + x] == kKey; }

    int drawn_pixels(const Rect& r) const
    {
        int count = 0;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                count += !is_key(x, y);
        return count;
    }

private:
    static constexpr Uint32 kKey = 0x00ffff;

    // Decoded with SDL_image as the game does, then copied into a known 0xRRGGBB layout to read back.
    Sheet()
    {
        SDL_Surface* loaded = IMG_Load(asset("nave.png").c_str());
        if (!loaded)
            return;
        constexpr int kDepth = 32;
        SDL_Surface* rgb =
            SDL_CreateRGBSurface(SDL_SWSURFACE, loaded->w, loaded->h, kDepth, 0xff0000, 0x00ff00, 0x0000ff, 0);
        const bool right_size = loaded->w == kSheetWidth && loaded->h == kSheetHeight;
        if (rgb && right_size && SDL_BlitSurface(loaded, nullptr, rgb, nullptr) == 0) {
            for (int y = 0; y < rgb->h; ++y) {
                const auto* row =
                    reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch);
                pixels_.insert(pixels_.end(), row, row + rgb->w);
            }
        }
        SDL_FreeSurface(rgb);
        SDL_FreeSurface(loaded);
    }

    std::vector<Uint32> pixels_;
};

class SpriteCell : public testing::TestWithParam<SpriteCase> {};

TEST_P(SpriteCell, HoldsArt)
{
    const Sheet& sheet = Sheet::get();
    ASSERT_TRUE(sheet.loaded()) << "cannot read a 256x384 nave.png";
    EXPECT_GT(sheet.drawn_pixels(GetParam().cell), 0);
}

INSTANTIATE_TEST_SUITE_P(Sprites, SpriteCell, testing::ValuesIn(kSpriteCells), kCaseName);

// Stray pixels outside the cells would show up as junk if the layout ever changed; keep the rest key.
TEST(SpriteSheet, NothingDrawnOutsideCellsAndGlyphGrid)
{
    const Sheet& sheet = Sheet::get();
    ASSERT_TRUE(sheet.loaded());
    const Rect grid{0, 0, kGridSide, kGridSide};
    int strays = 0;
    for (int y = 0; y < kSheetHeight; ++y)
        for (int x = 0; x < kSheetWidth; ++x) {
            bool inside = grid.contains(x, y);
            for (const SpriteCase& sprite : kSpriteCells)
                inside = inside || sprite.cell.contains(x, y);
            strays += !inside && !sheet.is_key(x, y);
        }
    EXPECT_EQ(strays, 0);
}

// The glyphs that the status line "PUNTOS=0    VIDAS=3    NIVEL=0" (any numbers) and the countdown "--5--" need.
TEST(SpriteSheet, GlyphsOfStatusLineAndCountdownAreDrawn)
{
    const Sheet& sheet = Sheet::get();
    ASSERT_TRUE(sheet.loaded());
    for (char c : std::string(" 0123456789-=ADEILNOPSTUV")) {
        SCOPED_TRACE(std::string("glyph '") + c + "'");
        const int code = static_cast<unsigned char>(c);
        const Rect cell{kCell * (code % kGridColumns), kCell * (code / kGridColumns), kCell, kCell};
        if (c == ' ')
            EXPECT_EQ(sheet.drawn_pixels(cell), 0);
        else
            EXPECT_GT(sheet.drawn_pixels(cell), 0);
    }
}

// ---- Background -------------------------------------------------------------------------------------------

// Decoded the way the game does it; a pixel equal to the colour key would turn transparent in other blits.
TEST(Background, DecodesTo640x480WithoutColourKeyPixels)
{
    constexpr int kWidth = 640, kHeight = 480, kDepth = 32;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_NE(SDL_SetVideoMode(kWidth, kHeight, kDepth, 0), nullptr) << SDL_GetError();

    SDL_Surface* loaded = IMG_Load(asset("nave0.jpg").c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* background = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    ASSERT_NE(background, nullptr) << SDL_GetError();
    EXPECT_EQ(background->w, kWidth);
    EXPECT_EQ(background->h, kHeight);
    ASSERT_EQ(background->format->BytesPerPixel, 4);

    int keyed = 0;
    SDL_LockSurface(background);
    for (int y = 0; y < background->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(background->pixels) +
                                                          y * background->pitch);
        for (int x = 0; x < background->w; ++x) {
            Uint8 r, g, b;
            SDL_GetRGB(row[x], background->format, &r, &g, &b);
            keyed += r == 0 && g == 255 && b == 255;
        }
    }
    SDL_UnlockSurface(background);
    SDL_FreeSurface(background);
    SDL_Quit();
    EXPECT_EQ(keyed, 0);
}

// ---- Sounds -----------------------------------------------------------------------------------------------

struct WavCase : NamedCase {
    double min_seconds, max_seconds;
};

class Wav : public testing::TestWithParam<WavCase> {};

// SDL_mixer reads these as plain PCM; the durations keep each effect in its role (a beep is short, death is long).
TEST_P(Wav, IsMono16BitPcmAt22050HzOfPlausibleLength)
{
    // Offsets of the fields of the canonical 44-byte header.
    constexpr std::size_t kHeaderSize = 44, kFormatAt = 20, kChannelsAt = 22, kRateAt = 24, kBitsAt = 34,
                          kDataSizeAt = 40;
    constexpr std::uint32_t kPcm = 1, kMono = 1, kRate = 22050, kBits = 16, kBytesPerSample = 2;
    const WavCase& c = GetParam();
    const auto bytes = read_bytes(asset(c.name));
    ASSERT_GE(bytes.size(), kHeaderSize) << c.name << " is missing or truncated";
    const std::string header(bytes.begin(), bytes.begin() + kHeaderSize);
    EXPECT_EQ(header.substr(0, 4), "RIFF");
    EXPECT_EQ(header.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(header.substr(36, 4), "data");
    EXPECT_EQ(little_endian(bytes, kFormatAt, 2), kPcm);
    EXPECT_EQ(little_endian(bytes, kChannelsAt, 2), kMono);
    EXPECT_EQ(little_endian(bytes, kRateAt, 4), kRate);
    EXPECT_EQ(little_endian(bytes, kBitsAt, 2), kBits);

    const std::uint32_t data_size = little_endian(bytes, kDataSizeAt, 4);
    EXPECT_EQ(bytes.size(), kHeaderSize + data_size);
    const double seconds = static_cast<double>(data_size) / (kRate * kBytesPerSample);
    EXPECT_GE(seconds, c.min_seconds);
    EXPECT_LE(seconds, c.max_seconds);
}

INSTANTIATE_TEST_SUITE_P(Sounds, Wav,
                         testing::Values(WavCase{{"acomer4.wav"}, 0.15, 0.40}, WavCase{{"adisparo.wav"}, 0.08, 0.30},
                                         WavCase{{"amuerte.wav"}, 1.20, 4.80}, WavCase{{"avolver.wav"}, 0.40, 0.90},
                                         WavCase{{"aover.wav"}, 0.80, 1.60}, WavCase{{"ainit.wav"}, 0.50, 1.20},
                                         WavCase{{"abeep.wav"}, 0.06, 0.50}),
                         kCaseName);

} // namespace
