// Parsers for the definition files. Lines whose first visible character is ';' are comments.
#include "defs.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

constexpr char kComment = ';';
constexpr int kChannelMax = 255;

class DefsReader {
public:
    explicit DefsReader(const std::string& path) : path_(path), in_(path)
    {
        if (!in_)
            throw std::runtime_error(path + ": cannot open");
    }

    // Fetches the next line that is neither blank nor a comment, without trailing blanks.
    bool next(std::string& line)
    {
        while (std::getline(in_, line)) {
            ++line_number_;
            line.erase(line.find_last_not_of(" \t\r") + 1);
            const auto first = line.find_first_not_of(" \t");
            if (first != std::string::npos && line[first] != kComment)
                return true;
        }
        return false;
    }

    std::runtime_error error(const std::string& message) const
    {
        return std::runtime_error(path_ + ":" + std::to_string(line_number_) + ": " + message);
    }

    // Reads height rows of exactly width characters, each one of alphabet.
    Art read_art(int width, int height, const std::string& alphabet)
    {
        Art rows;
        std::string line;
        for (int row = 0; row < height; ++row) {
            if (!next(line))
                throw error("art ends after " + std::to_string(row) + " of " + std::to_string(height) + " rows");
            if (static_cast<int>(line.size()) != width)
                throw error("art row is " + std::to_string(line.size()) + " wide, expected " + std::to_string(width));
            const auto bad = line.find_first_not_of(alphabet);
            if (bad != std::string::npos)
                throw error(std::string("unknown art character '") + line[bad] + "'");
            rows.push_back(line);
        }
        return rows;
    }

    // Fails unless every field of the line was consumed and well formed.
    void expect_end(std::istringstream& stream) const
    {
        std::string extra;
        if (stream.fail() || (stream >> extra))
            throw error("malformed line");
    }

private:
    std::string path_;
    std::ifstream in_;
    int line_number_ = 0;
};

// Splits a line into its keyword and the stream holding the remaining fields.
std::istringstream fields(const std::string& line, std::string& keyword)
{
    std::istringstream stream(line);
    stream >> keyword;
    return stream;
}

Wave parse_wave(const std::string& name, const DefsReader& reader)
{
    static const std::map<std::string, Wave> kWaves = {
        {"sine", Wave::Sine},   {"triangle", Wave::Triangle}, {"square", Wave::Square},
        {"pulse", Wave::Pulse}, {"saw", Wave::Saw},           {"noise", Wave::Noise},
    };
    const auto found = kWaves.find(name);
    if (found == kWaves.end())
        throw reader.error("unknown wave '" + name + "'");
    return found->second;
}

Shape parse_shape(const std::string& name, const DefsReader& reader)
{
    if (name == "flat")
        return Shape::Flat;
    if (name == "decay")
        return Shape::Decay;
    throw reader.error("unknown shape '" + name + "'");
}

} // namespace

const Sprite& SpriteSet::find(const std::string& name) const
{
    for (const Sprite& sprite : sprites)
        if (sprite.name == name)
            return sprite;
    throw std::runtime_error("no sprite named '" + name + "'");
}

Font load_font(const std::string& path)
{
    DefsReader reader(path);
    Font font;
    std::string line, keyword;
    while (reader.next(line)) {
        auto stream = fields(line, keyword);
        if (keyword == "size") {
            stream >> font.width >> font.height;
            reader.expect_end(stream);
            if (font.width <= 0 || font.height <= 0)
                throw reader.error("font size must be positive");
        } else if (keyword == "glyph") {
            // The character itself follows a single space, so that every printable one can be named.
            const std::string prefix = "glyph ";
            if (line.size() != prefix.size() + 1 || line.compare(0, prefix.size(), prefix) != 0)
                throw reader.error("expected 'glyph' followed by one character");
            if (font.width == 0)
                throw reader.error("'size' must come before the first glyph");
            const char code = line.back();
            font.glyphs.push_back({code, reader.read_art(font.width, font.height, {kFontInk, kArtEmpty})});
        } else {
            throw reader.error("unknown keyword '" + keyword + "'");
        }
    }
    return font;
}

SpriteSet load_sprites(const std::string& path)
{
    DefsReader reader(path);
    SpriteSet set;
    std::string alphabet(1, kArtEmpty);
    std::string line, keyword;
    while (reader.next(line)) {
        auto stream = fields(line, keyword);
        if (keyword == "colour") {
            char letter = 0;
            int r = -1, g = -1, b = -1;
            stream >> letter >> r >> g >> b;
            reader.expect_end(stream);
            for (int channel : {r, g, b})
                if (channel < 0 || channel > kChannelMax)
                    throw reader.error("colour channel out of range");
            if (letter == kArtEmpty || set.palette.count(letter))
                throw reader.error(std::string("colour letter '") + letter + "' is taken");
            set.palette[letter] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                   static_cast<std::uint8_t>(b)};
            alphabet += letter;
        } else if (keyword == "sprite") {
            Sprite sprite;
            stream >> sprite.name >> sprite.x >> sprite.y >> sprite.width >> sprite.height;
            reader.expect_end(stream);
            if (sprite.width <= 0 || sprite.height <= 0)
                throw reader.error("sprite size must be positive");
            sprite.rows = reader.read_art(sprite.width, sprite.height, alphabet);
            set.sprites.push_back(std::move(sprite));
        } else {
            throw reader.error("unknown keyword '" + keyword + "'");
        }
    }
    return set;
}

const Sound& SoundTable::find(const std::string& file) const
{
    for (const Sound& sound : sounds)
        if (sound.file == file)
            return sound;
    throw std::runtime_error("no sound named '" + file + "'");
}

SoundTable load_sounds(const std::string& path)
{
    // Louder than this cannot be played whole: a sine at full scale on both channels is -0.7 LUFS.
    constexpr double kLoudest = 0;
    DefsReader reader(path);
    SoundTable table;
    std::vector<Sound>& sounds = table.sounds;
    std::string line, keyword;
    while (reader.next(line)) {
        auto stream = fields(line, keyword);
        if (keyword == "sound") {
            Sound sound;
            stream >> sound.file >> sound.loudness;
            reader.expect_end(stream);
            if (sound.file.find('/') != std::string::npos)
                throw reader.error("a sound is a plain file name, written into the output folder");
            if (!(sound.loudness < kLoudest))
                throw reader.error("a sound's loudness is in LUFS, below 0");
            for (const Sound& other : sounds)
                if (other.file == sound.file)
                    throw reader.error("sound " + sound.file + " is defined twice");
            sounds.push_back(std::move(sound));
        } else if (keyword == "note") {
            if (sounds.empty())
                throw reader.error("'note' outside a 'sound'");
            Note note;
            std::string wave, shape;
            stream >> wave >> note.start >> note.length >> note.from_hz >> note.to_hz >> note.level >> note.attack >>
                note.release >> shape;
            reader.expect_end(stream);
            note.wave = parse_wave(wave, reader);
            note.shape = parse_shape(shape, reader);
            if (note.start < 0 || note.length <= 0 || note.from_hz <= 0 || note.to_hz <= 0 || note.level <= 0 ||
                note.attack < 0 || note.release < 0 || note.attack + note.release > note.length)
                throw reader.error("note timing, pitch or level out of range");
            sounds.back().notes.push_back(note);
        } else if (keyword == "together") {
            Together together;
            stream >> together.name;
            std::vector<std::string> words;
            for (std::string word; stream >> word;)
                words.push_back(word);
            if (together.name.empty() || words.empty() || words.size() % 2 != 0)
                throw reader.error("expected 'together NAME COUNT FILE [COUNT FILE]...'");
            for (std::size_t w = 0; w < words.size(); w += 2) {
                std::size_t end = 0;
                int count = 0;
                try {
                    count = std::stoi(words[w], &end);
                } catch (const std::exception&) {
                }
                if (end != words[w].size() || count <= 0)
                    throw reader.error("not a count of sounds: '" + words[w] + "'");
                together.sounds.emplace_back(words[w + 1], count);
            }
            table.together.push_back(std::move(together));
        } else {
            throw reader.error("unknown keyword '" + keyword + "'");
        }
    }
    for (const Sound& sound : sounds)
        if (sound.notes.empty())
            throw std::runtime_error(path + ": sound " + sound.file + " has no notes");
    for (const Together& together : table.together)
        for (const auto& named : together.sounds) {
            const std::string& file = named.first;
            if (std::none_of(sounds.begin(), sounds.end(), [&](const Sound& s) { return s.file == file; }))
                throw std::runtime_error(path + ": together " + together.name + " names no sound " + file);
        }
    return table;
}
