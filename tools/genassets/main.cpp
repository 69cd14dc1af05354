// genassets: writes kiro's sprite sheet, background, icons (one per ICON_SIZE) and sounds from the definitions in DEFS_DIR.
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "defs.hpp"
#include "image.hpp"
#include "sheet.hpp"
#include "space.hpp"
#include "synth.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* kIconSprite = "ship_a";
constexpr int kBackgroundQuality = 90;

void generate(const fs::path& defs, const fs::path& out, const std::vector<int>& icon_sizes)
{
    fs::create_directories(out);

    const Font font = load_font(defs / "font.txt");
    const SpriteSet sprites = load_sprites(defs / "sprites.txt");
    write_png_rgb(out / "nave.png", build_sheet(font, sprites));
    for (int size : icon_sizes)
        write_png_rgba(out / ("kiro-" + std::to_string(size) + ".png"), size, size,
                       build_icon(sprites.find(kIconSprite), sprites.palette, size));

    write_jpeg(out / "nave0.jpg", build_space_background(), kBackgroundQuality);

    // Every sound is made and checked against the others before any is written.
    const SoundTable table = load_sounds(defs / "sounds.txt");
    Rendered sounds;
    for (const Sound& sound : table.sounds)
        sounds[sound.file] = render(sound);
    check_together(table, sounds);
    for (const auto& [file, samples] : sounds)
        write_wav(out / file, samples);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: genassets DEFS_DIR OUT_DIR [ICON_SIZE...]\n";
        return 2;
    }
    try {
        std::vector<int> icon_sizes;
        for (int arg = 3; arg < argc; ++arg) {
            std::size_t end = 0;
            const int size = std::stoi(argv[arg], &end);
            if (argv[arg][end] != '\0' || size <= 0)
                throw std::invalid_argument(std::string("not an icon size: ") + argv[arg]);
            icon_sizes.push_back(size);
        }
        generate(argv[1], argv[2], icon_sizes);
    } catch (const std::exception& error) {
        std::cerr << "genassets: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
