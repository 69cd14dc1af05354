// Draws the outlined font into the glyph grid and the ASCII-art sprites into their cells.
#include "sheet.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

namespace {

constexpr int kSheetWidth = 256;
constexpr int kSheetHeight = 384;
constexpr int kCellSize = 16;
constexpr int kGridColumns = 16;
constexpr int kGridRows = 16;
constexpr int kOutline = 1; // pixels of dark border around each glyph so text reads on any background

// Text fades from white at the top to pale yellow at the bottom, over a dark outline.
constexpr Rgb kGlyphTop{255, 255, 255};
constexpr Rgb kGlyphBottom{255, 212, 112};
constexpr Rgb kGlyphOutline{20, 12, 44};

constexpr int kIconMarginDivisor = 16; // margin of size/16 on each side of the icon

struct Rect {
    int x, y, width, height;

    bool overlaps(const Rect& other) const
    {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
               other.y < y + height;
    }
};

constexpr Rect kGlyphGrid{0, 0, kGridColumns * kCellSize, kGridRows * kCellSize};

std::uint8_t blend(std::uint8_t from, std::uint8_t to, double amount)
{
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * amount));
}

void draw_glyph(Image& sheet, const Font& font, const Glyph& glyph)
{
    const int code = static_cast<unsigned char>(glyph.code);
    const int left = (code % kGridColumns) * kCellSize + (kCellSize - font.width) / 2;
    const int top = (code / kGridColumns) * kCellSize + (kCellSize - font.height) / 2;
    auto ink = [&](int col, int row) { return glyph.rows[row][col] == kFontInk; };

    for (int row = 0; row < font.height; ++row)
        for (int col = 0; col < font.width; ++col)
            if (ink(col, row))
                for (int dy = -kOutline; dy <= kOutline; ++dy)
                    for (int dx = -kOutline; dx <= kOutline; ++dx)
                        sheet.at(left + col + dx, top + row + dy) = kGlyphOutline;

    for (int row = 0; row < font.height; ++row) {
        const double amount = font.height > 1 ? static_cast<double>(row) / (font.height - 1) : 0.0;
        const Rgb body{blend(kGlyphTop.r, kGlyphBottom.r, amount), blend(kGlyphTop.g, kGlyphBottom.g, amount),
                       blend(kGlyphTop.b, kGlyphBottom.b, amount)};
        for (int col = 0; col < font.width; ++col)
            if (ink(col, row))
                sheet.at(left + col, top + row) = body;
    }
}

void draw_font(Image& sheet, const Font& font)
{
    if (font.width + 2 * kOutline > kCellSize || font.height + 2 * kOutline > kCellSize)
        throw std::runtime_error("font glyphs and their outline must fit a grid cell");
    std::set<char> seen;
    for (const Glyph& glyph : font.glyphs) {
        if (!seen.insert(glyph.code).second)
            throw std::runtime_error(std::string("glyph '") + glyph.code + "' is defined twice");
        draw_glyph(sheet, font, glyph);
    }
}

Rect cell_of(const Sprite& sprite)
{
    return {sprite.x, sprite.y, sprite.width, sprite.height};
}

// Every cell must sit inside the sheet and clear of the glyph grid and of every other cell.
void check_layout(const SpriteSet& sprites)
{
    std::vector<std::pair<std::string, Rect>> taken = {{"the glyph grid", kGlyphGrid}};
    for (const Sprite& sprite : sprites.sprites) {
        const Rect cell = cell_of(sprite);
        if (cell.x < 0 || cell.y < 0 || cell.x + cell.width > kSheetWidth || cell.y + cell.height > kSheetHeight)
            throw std::runtime_error("sprite " + sprite.name + " does not fit the sheet");
        for (const auto& [name, other] : taken)
            if (cell.overlaps(other))
                throw std::runtime_error("sprite " + sprite.name + " overlaps " + name);
        taken.emplace_back("sprite " + sprite.name, cell);
    }
    for (const auto& [letter, colour] : sprites.palette)
        if (colour == kColourKey)
            throw std::runtime_error(std::string("colour '") + letter + "' is the colour key");
}

void draw_sprite(Image& sheet, const Sprite& sprite, const std::map<char, Rgb>& palette)
{
    for (int row = 0; row < sprite.height; ++row)
        for (int col = 0; col < sprite.width; ++col) {
            const char letter = sprite.rows[row][col];
            if (letter != kArtEmpty)
                sheet.at(sprite.x + col, sprite.y + row) = palette.at(letter);
        }
}

} // namespace

Image build_sheet(const Font& font, const SpriteSet& sprites)
{
    check_layout(sprites);
    Image sheet(kSheetWidth, kSheetHeight, kColourKey);
    draw_font(sheet, font);
    for (const Sprite& sprite : sprites.sprites)
        draw_sprite(sheet, sprite, sprites.palette);
    return sheet;
}

std::vector<std::uint8_t> build_icon(const Sprite& sprite, const std::map<char, Rgb>& palette, int size)
{
    // Scale the drawn part only, so empty rows and columns of the cell do not shrink the ship.
    int min_col = sprite.width, max_col = -1, min_row = sprite.height, max_row = -1;
    for (int row = 0; row < sprite.height; ++row)
        for (int col = 0; col < sprite.width; ++col)
            if (sprite.rows[row][col] != kArtEmpty) {
                min_col = std::min(min_col, col);
                max_col = std::max(max_col, col);
                min_row = std::min(min_row, row);
                max_row = std::max(max_row, row);
            }
    if (max_col < 0)
        throw std::runtime_error("icon sprite " + sprite.name + " is empty");

    // Where the art fits at a whole number of pixels per art pixel, every art pixel becomes a
    // sharp square (the margin gives way before that does); smaller icons average the art pixels
    // each icon pixel covers, as nearest neighbour would drop whole lines of the ship.
    const int art_width = max_col - min_col + 1;
    const int art_height = max_row - min_row + 1;
    const int art_side = std::max(art_width, art_height);
    const int room = size - 2 * (size / kIconMarginDivisor);
    double scale = static_cast<double>(room) / art_side;
    if (room >= art_side)
        scale = room / art_side;
    else if (size >= art_side)
        scale = 1;
    // Whole-pixel art starts on a pixel boundary, so its squares stay sharp.
    const auto offset = [&](int art_length) {
        const double free = (size - art_length * scale) / 2;
        return scale >= 1 ? std::floor(free) : free;
    };
    const double left = offset(art_width);
    const double top = offset(art_height);

    constexpr int kChannels = 4;
    constexpr double kOpaque = 255;
    const double pixel_area = 1 / (scale * scale); // one icon pixel, in art pixels
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * kChannels, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The icon pixel's square in art coordinates, and the drawn art it covers.
            const double x0 = (x - left) / scale, x1 = (x + 1 - left) / scale;
            const double y0 = (y - top) / scale, y1 = (y + 1 - top) / scale;
            double covered = 0, red = 0, green = 0, blue = 0;
            for (int row = std::max(0, static_cast<int>(std::floor(y0)));
                 row < std::min(art_height, static_cast<int>(std::ceil(y1))); ++row)
                for (int col = std::max(0, static_cast<int>(std::floor(x0)));
                     col < std::min(art_width, static_cast<int>(std::ceil(x1))); ++col) {
                    const char letter = sprite.rows[min_row + row][min_col + col];
                    if (letter == kArtEmpty)
                        continue;
                    const double weight = (std::min(x1, col + 1.0) - std::max(x0, double(col))) *
                                          (std::min(y1, row + 1.0) - std::max(y0, double(row)));
                    const Rgb colour = palette.at(letter);
                    covered += weight;
                    red += colour.r * weight;
                    green += colour.g * weight;
                    blue += colour.b * weight;
                }
            if (covered <= 0)
                continue;
            std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * size + x) * kChannels];
            pixel[0] = static_cast<std::uint8_t>(std::lround(red / covered));
            pixel[1] = static_cast<std::uint8_t>(std::lround(green / covered));
            pixel[2] = static_cast<std::uint8_t>(std::lround(blue / covered));
            pixel[3] = static_cast<std::uint8_t>(std::lround(kOpaque * std::min(1.0, covered / pixel_area)));
        }
    return rgba;
}
