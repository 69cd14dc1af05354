// Deep-space background: a dark gradient, fractal-noise nebula clouds and layers of stars.
#include "space.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "rng.hpp"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr std::uint64_t kSeed = 0x6b69726f2d737061ULL; // "kiro-spa"

struct Colour {
    double r, g, b;
};

Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Colour operator*(Colour c, double k) { return {c.r * k, c.g * k, c.b * k}; }
Colour mix(Colour a, Colour b, double amount) { return a * (1 - amount) + b * amount; }

// A faint vertical gradient keeps the empty sky from looking flat.
constexpr Colour kSkyTop{3, 2, 10};
constexpr Colour kSkyBottom{8, 5, 20};

// Nebula hues; the cloud density (0..1) scales them, so these are the brightest the clouds get.
constexpr Colour kNebulaBlue{26, 34, 110};
constexpr Colour kNebulaPurple{84, 34, 118};
constexpr Colour kNebulaMagenta{118, 26, 84};

// Distinct noise fields are made independent by salting the lattice hash.
enum Salt : std::uint64_t { kWarpX = 1, kWarpY, kDensity, kHue, kDust };

// Random value at an integer lattice point, the same on every run.
double lattice(int ix, int iy, std::uint64_t salt)
{
    const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ix)) << 32) |
                              static_cast<std::uint32_t>(iy);
    return unit_interval(mix64(mix64(kSeed ^ salt) ^ key));
}

double smooth(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

double value_noise(double x, double y, std::uint64_t salt)
{
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    const double fx = smooth(x - ix);
    const double fy = smooth(y - iy);
    const double top = lattice(ix, iy, salt) + (lattice(ix + 1, iy, salt) - lattice(ix, iy, salt)) * fx;
    const double bottom =
        lattice(ix, iy + 1, salt) + (lattice(ix + 1, iy + 1, salt) - lattice(ix, iy + 1, salt)) * fx;
    return top + (bottom - top) * fy;
}

// Fractal sum of octaves, normalised to 0..1; each octave doubles the detail at half the weight.
double fbm(double x, double y, std::uint64_t salt, int octaves)
{
    constexpr double kGain = 0.5, kLacunarity = 2.0;
    constexpr std::uint64_t kOctaveSalt = 0x100; // every octave gets its own lattice, clear of the field salts
    double sum = 0, weight = 1, total = 0, scale = 1;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += value_noise(x * scale, y * scale, salt + kOctaveSalt * octave) * weight;
        total += weight;
        weight *= kGain;
        scale *= kLacunarity;
    }
    return sum / total;
}

double smoothstep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

class Canvas {
public:
    Canvas() : pixels_(static_cast<std::size_t>(kWidth) * kHeight) {}

    Colour& at(int x, int y) { return pixels_[static_cast<std::size_t>(y) * kWidth + x]; }

    void add(int x, int y, Colour light)
    {
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
            at(x, y) = at(x, y) + light;
    }

private:
    std::vector<Colour> pixels_;
};

void paint_nebula(Canvas& canvas)
{
    constexpr int kDetailOctaves = 6;
    constexpr int kBroadOctaves = 4;
    constexpr double kCloudScale = 2.4; // cloud features per screen height
    constexpr double kWarpScale = 1.6;
    constexpr double kWarpAmount = 1.4; // domain warping makes the clouds wispy instead of blobby
    constexpr double kHueScale = 1.1;
    constexpr double kHueLow = 0.3, kHueHigh = 0.7; // hue noise range spread over blue..purple..magenta
    constexpr double kDustScale = 7.0;
    constexpr double kCloudThin = 0.36, kCloudThick = 0.80; // noise levels where clouds start and saturate
    constexpr double kDustContrast = 0.5;                   // how much fine dust darkens the clouds
    constexpr double kCoreGlow = 0.6;                       // extra light where clouds are thickest

    // The clouds follow one diagonal sweep (rising to the right) and leave dark space elsewhere.
    constexpr double kBandLeft = 0.80, kBandRise = 0.40; // band centre at the left edge, rise across the width
    constexpr double kBandSpread = 0.30;                 // band half-width, in screen heights
    constexpr double kAspect = static_cast<double>(kWidth) / kHeight;

    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Measure in screen heights so features stay round on the 4:3 screen.
            const double u = static_cast<double>(x) / kHeight;
            const double v = static_cast<double>(y) / kHeight;
            const double warp_x = fbm(u * kWarpScale, v * kWarpScale, kWarpX, kBroadOctaves) - 0.5;
            const double warp_y = fbm(u * kWarpScale, v * kWarpScale, kWarpY, kBroadOctaves) - 0.5;
            const double cloud = fbm(u * kCloudScale + warp_x * kWarpAmount, v * kCloudScale + warp_y * kWarpAmount,
                                     kDensity, kDetailOctaves);
            const double band_offset = (v - (kBandLeft - kBandRise * u / kAspect)) / kBandSpread;
            const double band = std::exp(-band_offset * band_offset);
            const double dust = fbm(u * kDustScale, v * kDustScale, kDust, kBroadOctaves);
            const double density =
                smoothstep(kCloudThin, kCloudThick, cloud) * band * (1 - kDustContrast + kDustContrast * dust);

            const double hue = smoothstep(kHueLow, kHueHigh, fbm(u * kHueScale, v * kHueScale, kHue, kBroadOctaves));
            const Colour tint = hue < 0.5 ? mix(kNebulaBlue, kNebulaPurple, hue * 2)
                                          : mix(kNebulaPurple, kNebulaMagenta, hue * 2 - 1);
            canvas.at(x, y) = canvas.at(x, y) + tint * (density * (1 + kCoreGlow * density));
        }
}

// A depth layer of stars: far ones are many, dim and sharp; near ones are few, bright and glowing.
struct StarLayer {
    int count;
    double min_brightness, max_brightness; // peak light, 0..1 of full white
    double glow;                           // Gaussian radius in pixels; 0 lights a single pixel
    int spike;                             // length of the cross-shaped diffraction spikes, 0 for none
};

constexpr StarLayer kStarLayers[] = {
    {2200, 0.10, 0.32, 0.0, 0},
    {420, 0.32, 0.70, 0.0, 0},
    {90, 0.55, 0.95, 0.55, 0},
    {24, 0.85, 1.00, 0.85, 0},
    {6, 1.00, 1.00, 1.10, 6},
};

// Star colours from hot to cool, all with plenty of red so none drifts towards the colour key.
constexpr Colour kStarTints[] = {
    {255, 255, 255}, {205, 220, 255}, {225, 215, 255}, {255, 240, 205}, {255, 205, 160},
};

void paint_star(Canvas& canvas, double cx, double cy, Colour light, const StarLayer& layer)
{
    const int px = static_cast<int>(cx);
    const int py = static_cast<int>(cy);
    if (layer.glow == 0) {
        canvas.add(px, py, light);
        return;
    }
    constexpr double kGlowReach = 3; // radii beyond which a glow adds less than one level
    const int reach = static_cast<int>(std::ceil(layer.glow * kGlowReach));
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const double ox = px + dx + 0.5 - cx;
            const double oy = py + dy + 0.5 - cy;
            const double falloff = std::exp(-(ox * ox + oy * oy) / (2 * layer.glow * layer.glow));
            canvas.add(px + dx, py + dy, light * falloff);
        }
    constexpr double kSpikeStrength = 0.5;
    for (int step = 1; step <= layer.spike; ++step) {
        const double fade = kSpikeStrength * (1.0 - static_cast<double>(step) / (layer.spike + 1));
        for (const auto& [dx, dy] : {std::pair{step, 0}, {-step, 0}, {0, step}, {0, -step}})
            canvas.add(px + dx, py + dy, light * fade);
    }
}

void paint_stars(Canvas& canvas, Rng& rng)
{
    for (const StarLayer& layer : kStarLayers)
        for (int star = 0; star < layer.count; ++star) {
            const double x = rng.range(0, kWidth);
            const double y = rng.range(0, kHeight);
            const double brightness = rng.range(layer.min_brightness, layer.max_brightness);
            const Colour tint = kStarTints[rng.below(static_cast<int>(std::size(kStarTints)))];
            paint_star(canvas, x, y, tint * brightness, layer);
        }
}

// JPEG ringing must never land exactly on the colour key (0,255,255): keep red up wherever green and blue are high.
constexpr double kCyanRisk = 180;
constexpr double kCyanSafeRed = 90;

std::uint8_t to_byte(double value)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

} // namespace

Image build_space_background()
{
    Canvas canvas;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            canvas.at(x, y) = mix(kSkyTop, kSkyBottom, static_cast<double>(y) / (kHeight - 1));
    paint_nebula(canvas);
    Rng rng(kSeed);
    paint_stars(canvas, rng);

    constexpr double kDither = 0.5; // sub-level noise hides banding in the smooth gradients
    Image image(kWidth, kHeight, {0, 0, 0});
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Colour c = canvas.at(x, y);
            if (c.g > kCyanRisk && c.b > kCyanRisk)
                c.r = std::max(c.r, kCyanSafeRed);
            const double dither = rng.range(-kDither, kDither);
            image.at(x, y) = {to_byte(c.r + dither), to_byte(c.g + dither), to_byte(c.b + dither)};
        }
    return image;
}
