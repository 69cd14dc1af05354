// PNG and JPEG encoding of generated rasters.
#include "image.hpp"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

Image::Image(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill)
{
}

namespace {

void write_png(const std::string& path, int width, int height, png_uint_32 format, const void* pixels)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = format;
    if (!png_image_write_to_file(&png, path.c_str(), 0, pixels, 0, nullptr))
        throw std::runtime_error(path + ": " + png.message);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

void write_png_rgb(const std::string& path, const Image& image)
{
    write_png(path, image.width(), image.height(), PNG_FORMAT_RGB, image.bytes());
}

void write_png_rgba(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba)
{
    constexpr std::size_t kChannels = 4;
    if (rgba.size() != static_cast<std::size_t>(width) * height * kChannels)
        throw std::runtime_error(path + ": RGBA buffer does not match the image size");
    write_png(path, width, height, PNG_FORMAT_RGBA, rgba.data());
}

void write_jpeg(const std::string& path, const Image& image, int quality)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw std::runtime_error(path + ": cannot open for writing");

    // libjpeg's default error handler reports and exits, which is the right outcome for a build step.
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file.get());

    cinfo.image_width = static_cast<JDIMENSION>(image.width());
    cinfo.image_height = static_cast<JDIMENSION>(image.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    for (int component = 0; component < cinfo.num_components; ++component) {
        cinfo.comp_info[component].h_samp_factor = 1;
        cinfo.comp_info[component].v_samp_factor = 1;
    }
    cinfo.optimize_coding = TRUE;

    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = static_cast<std::size_t>(image.width()) * sizeof(Rgb);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.bytes() + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (std::ferror(file.get()))
        throw std::runtime_error(path + ": write failed");
}
