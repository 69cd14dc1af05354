// RGB raster type plus the PNG (libpng) and JPEG (libjpeg) writers used by genassets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
};
static_assert(sizeof(Rgb) == 3, "Rgb pixels are handed to the encoders as packed bytes");

class Image {
public:
    Image(int width, int height, Rgb fill);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb& at(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    const Rgb& at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    const std::uint8_t* bytes() const { return &pixels_.front().r; }

private:
    int width_, height_;
    std::vector<Rgb> pixels_;
};

// An 8-bit RGB PNG (colour type 2, no alpha channel).
void write_png_rgb(const std::string& path, const Image& image);
// An 8-bit RGBA PNG; rgba holds width*height*4 bytes, row by row.
void write_png_rgba(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);
// A baseline JPEG without chroma subsampling, so small bright stars keep their colour.
void write_jpeg(const std::string& path, const Image& image, int quality);
