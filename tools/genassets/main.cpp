// genassets: writes kiro's sprite sheet, background, icons and sounds from the definitions in DEFS_DIR.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "defs.hpp"
#include "image.hpp"
#include "sheet.hpp"
#include "space.hpp"
#include "synth.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* kIconSprite = "ship_a";
constexpr int kIconSizes[] = {64, 128};
constexpr int kBackgroundQuality = 90;

void generate(const fs::path& defs, const fs::path& out)
{
    fs::create_directories(out);

    const Font font = load_font(defs / "font.txt");
    const SpriteSet sprites = load_sprites(defs / "sprites.txt");
    write_png_rgb(out / "nave.png", build_sheet(font, sprites));
    for (int size : kIconSizes)
        write_png_rgba(out / ("kiro-" + std::to_string(size) + ".png"), size, size,
                       build_icon(sprites.find(kIconSprite), sprites.palette, size));

    write_jpeg(out / "nave0.jpg", build_space_background(), kBackgroundQuality);

    for (const Sound& sound : load_sounds(defs / "sounds.txt"))
        write_wav(out / sound.file, render(sound));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: genassets DEFS_DIR OUT_DIR\n";
        return 2;
    }
    try {
        generate(argv[1], argv[2]);
    } catch (const std::exception& error) {
        std::cerr << "genassets: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
