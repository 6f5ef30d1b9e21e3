#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <optional>
#include <vector>

// Linear-light colour; the pictures are lit and blended in linear light and encoded to sRGB once.
struct Rgb
{
    float r = 0.0f, g = 0.0f, b = 0.0f;

    Rgb operator+ (Rgb o) const { return { r + o.r, g + o.g, b + o.b }; }
    Rgb operator- (Rgb o) const { return { r - o.r, g - o.g, b - o.b }; }
    Rgb operator* (float k) const { return { r * k, g * k, b * k }; }
    Rgb operator* (Rgb o) const { return { r * o.r, g * o.g, b * o.b }; }
    Rgb& operator+= (Rgb o) { return *this = *this + o; }
};

Rgb linear (juce::Colour colour);
Rgb linear (std::uint32_t argb);
Rgb mix (Rgb a, Rgb b, float t);

float smoothStep (float edge0, float edge1, float x);
float clamp01 (float x);

// Deterministic pseudo-random numbers (splitmix64), independent of any library's generator.
class Prng
{
public:
    explicit Prng (std::uint64_t seed)
        : state (seed)
    {
    }

    std::uint64_t next();
    float uniform(); // [0, 1)
    float uniform (float low, float high); // [low, high)

private:
    std::uint64_t state;
};

// One share of a star colour mix: a uniform value below `upTo` (and above the previous share's) picks it.
struct StarTint
{
    float upTo;
    std::uint32_t argb;
};

template <size_t count>
Rgb pickStarColour (Prng& random, const StarTint (&tints)[count])
{
    const auto pick = random.uniform();

    for (const auto& tint : tints)
        if (pick < tint.upTo)
            return linear (tint.argb);

    return linear (tints[count - 1].argb);
}

std::uint32_t hash (std::int32_t x, std::int32_t y, std::uint32_t seed);

// Smooth value noise in [0, 1] and its fractal sum, also in about [0, 1].
float valueNoise (float x, float y, std::uint32_t seed);
float fractalNoise (float x, float y, int octaves, std::uint32_t seed);

// One channel of float coverage, for shapes, glows and densities.
class Mask
{
public:
    Mask (int width, int height);

    // Antialiased coverage of a filled path, rasterised by JUCE's software renderer, optionally
    // clipped to a rectangle.
    static Mask fromPath (const juce::Path& path, int width, int height, std::optional<juce::Rectangle<float>> clip = {});

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    float get (int x, int y) const; // zero outside the mask
    float& at (int x, int y) { return values[(size_t) (y * width + x)]; }

    // Close to a Gaussian of the given standard deviation: three box passes each way.
    void blur (float sigma);

private:
    int width, height;
    std::vector<float> values;
};

// Premultiplied linear RGBA in float, turned into an 8-bit juce::Image at the end.
class Canvas
{
public:
    Canvas (int width, int height);

    int getWidth() const { return width; }
    int getHeight() const { return height; }

    Rgb colourAt (int x, int y) const;
    float alphaAt (int x, int y) const;

    void set (int x, int y, Rgb colour, float alpha = 1.0f);
    void addLight (int x, int y, Rgb light); // additive, no alpha change
    void blend (int x, int y, Rgb colour, float opacity); // colour over what is there
    void addLight (const Mask& mask, Rgb light, float gain);
    void blend (const Mask& mask, Rgb colour, float opacity);

    // A star as an area-integrated Gaussian, so sub-pixel stars keep their brightness.
    void addStar (float cx, float cy, float sigma, Rgb light);

    // Four fading diffraction rays along the axes; falloff is how steeply they fade over their length.
    void addSpikes (float cx, float cy, float length, float falloff, float thickness, Rgb light);

    // Box-filtered reduction by an integer factor, for drawing small icons from a larger raster.
    Canvas downsampled (int factor) const;

    // sRGB with a soft shoulder for bright glows and a triangular dither against banding.
    juce::Image toImage (std::uint32_t ditherSeed) const;

private:
    int width, height;
    std::vector<float> red, green, blue, alpha;

    size_t index (int x, int y) const { return (size_t) (y * width + x); }
};

bool writePng (const juce::Image& image, const juce::File& file);
