/*
 * Paints in linear light with floating-point pixels and converts to 8-bit sRGB only at the end.
 * Shapes become coverage masks, which can be blurred and then blended or added as light onto a
 * canvas that stores colour premultiplied by alpha. A canvas drawn oversized is averaged down
 * before conversion, because the tone curve, encoding and dither in the final step are not linear.
 * Noise and random values depend only on seeds, coordinates and call order, which keeps the
 * pictures repeatable.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>

namespace
{
// The sRGB decoding curve, with a straight piece near black; 0.5 becomes about 0.214. toSrgb is
// its inverse, so a change to one needs the same change in the other.
float toLinear (float v)
{
    return v <= 0.04045f ? v / 12.92f : std::pow ((v + 0.055f) / 1.055f, 2.4f);
}

float toSrgb (float v)
{
    return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow (v, 1.0f / 2.4f) - 0.055f;
}

// Values above the knee roll off towards 1 instead of clipping, so glow cores stay soft.
float shoulder (float v)
{
    // The curve leaves the knee with slope 1, so no edge shows there. An input of 1 gives about
    // 0.926, so plain white is stored near 247 rather than 255, and 2 gives about 0.9995. Negative
    // input becomes 0.
    constexpr float knee = 0.8f;

    if (v <= knee)
        return std::max (0.0f, v);

    const auto over = v - knee;
    return knee + (1.0f - knee) * (1.0f - std::exp (-over / (1.0f - knee)));
}

// Slope and curvature are both zero at 0 and 1, so neighbouring noise cells meet without a visible
// crease.
float fade (float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Box widths whose three passes approximate a Gaussian of the given sigma.
std::array<int, 3> boxRadii (float sigma)
{
    // Finds the width at which three equal boxes would have the wanted variance, then mixes the
    // odd widths around it. For sigma 4 the ideal is about 8.06, lower becomes 7 and upper 9, and
    // m is 1.5, rounded to 2, which gives radii 3, 3 and 4. Below a sigma of about 0.57 all the
    // radii are 0 and the blur changes nothing.
    const auto ideal = std::sqrt (12.0f * sigma * sigma / 3.0f + 1.0f);
    auto lower = (int) std::floor (ideal);

    // A box needs an odd width to be centred on its pixel; an even one would shift the picture.
    if (lower % 2 == 0)
        --lower;

    const auto upper = lower + 2;
    const auto m = std::round ((12.0f * sigma * sigma - 3.0f * (float) (lower * lower) - 12.0f * (float) lower - 9.0f)
                               / (-4.0f * (float) lower - 4.0f));

    std::array<int, 3> radii {};

    for (int i = 0; i < 3; ++i)
        radii[(size_t) i] = ((float) i < m ? lower : upper) / 2;

    return radii;
}

// Running-sum box filter along one line; the end values repeat beyond the ends, so a shape
// that touches the border does not fade towards it.
void boxLine (const float* source, float* destination, int count, int stride, int radius)
{
    // The stride lets the same code filter rows (1) and columns (the row width). The buffers must
    // differ, since values behind the current position are read again when they leave the window.
    // The count must be at least 1. The sum is a double so that rounding does not build up along a
    // line.
    const auto scale = 1.0f / (float) (2 * radius + 1);
    auto sample = [&] (int i) { return (double) source[std::clamp (i, 0, count - 1) * stride]; };
    double sum = 0.0;

    for (int i = -radius; i <= radius; ++i)
        sum += sample (i);

    for (int i = 0; i < count; ++i)
    {
        destination[i * stride] = (float) (sum * scale);
        // Moves the window on by one: the value entering on the right is added and the leftmost is
        // dropped.
        sum += sample (i + radius + 1) - sample (i - radius);
    }
}
}

// The colour's own alpha is ignored; opacity is passed separately when painting.
Rgb linear (juce::Colour colour)
{
    return { toLinear (colour.getFloatRed()), toLinear (colour.getFloatGreen()), toLinear (colour.getFloatBlue()) };
}

Rgb linear (std::uint32_t argb) { return linear (juce::Colour (argb)); }

// t is not clamped, so values outside 0 to 1 extrapolate.
Rgb mix (Rgb a, Rgb b, float t) { return a + (b - a) * t; }

float clamp01 (float x) { return std::clamp (x, 0.0f, 1.0f); }

// The edges must differ, as their distance is a divisor. Passing the larger edge first gives a
// falling ramp.
float smoothStep (float edge0, float edge1, float x)
{
    const auto t = clamp01 ((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// The state advances by a fixed odd step and the result is a scrambled copy of it; unsigned
// wrap-around is part of the method. Each draw moves the sequence on, so adding or reordering
// draws changes everything drawn after them.
std::uint64_t Prng::next()
{
    auto z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 24 bits, which a float holds exactly, so the result can be 0 but never 1.
float Prng::uniform() { return (float) (next() >> 40) / 16777216.0f; }

float Prng::uniform (float low, float high) { return low + (high - low) * uniform(); }

std::uint32_t hash (std::int32_t x, std::int32_t y, std::uint32_t seed)
{
    // Holds no state, so the order in which pixels are visited does not matter. The casts to
    // unsigned make negative coordinates and overflow well defined.
    auto h = (std::uint32_t) x * 0x8DA6B343u ^ (std::uint32_t) y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float valueNoise (float x, float y, std::uint32_t seed)
{
    // Floor rather than a plain cast, so cells keep their size across zero: x = -0.25 falls in
    // cell -1 at 0.75, where truncation would put it in cell 0.
    const auto fx = std::floor (x);
    const auto fy = std::floor (y);
    const auto ix = (std::int32_t) fx;
    const auto iy = (std::int32_t) fy;
    const auto tx = fade (x - fx);
    const auto ty = fade (y - fy);

    // Adjacent cells hash the same shared corners, which keeps the noise continuous. Values span 0
    // to 1 inclusive.
    auto corner = [seed] (std::int32_t cx, std::int32_t cy) { return (float) (hash (cx, cy, seed) >> 8) / 16777215.0f; };

    const auto top = corner (ix, iy) + (corner (ix + 1, iy) - corner (ix, iy)) * tx;
    const auto bottom = corner (ix, iy + 1) + (corner (ix + 1, iy + 1) - corner (ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

float fractalNoise (float x, float y, int octaves, std::uint32_t seed)
{
    // Each octave is rotated by about 37 degrees so the lattice does not show as a grid.
    constexpr float c = 0.7986f, s = 0.6018f;
    float sum = 0.0f, amplitude = 0.5f, norm = 0.0f;

    for (int i = 0; i < octaves; ++i)
    {
        sum += amplitude * valueNoise (x, y, seed + (std::uint32_t) i * 1013u);
        // Dividing by the summed amplitudes keeps the result within 0 to 1: three octaves add up
        // to 0.875. At least one octave is needed, or this stays 0 and the division fails.
        norm += amplitude;
        // Held in a temporary because the next line still needs the old x. The offsets keep the
        // octaves' lattices from lining up at the origin.
        const auto nx = (c * x - s * y) * 2.03f + 17.1f;
        y = (s * x + c * y) * 2.03f + 5.3f;
        x = nx;
        amplitude *= 0.5f;
    }

    return sum / norm;
}

Mask::Mask (int w, int h)
    : width (w)
    , height (h)
    , values ((size_t) (w * h), 0.0f)
{
}

Mask Mask::fromPath (const juce::Path& path, int w, int h, std::optional<juce::Rectangle<float>> clip)
{
    juce::Image image (juce::Image::SingleChannel, w, h, true, juce::SoftwareImageType());

    {
        // The inner block ends the drawing context before the pixels are read back.
        juce::Graphics g (image);

        if (clip.has_value())
        {
            // Clipping by a path keeps fractional edges antialiased; the rectangle overload takes
            // whole pixels only.
            juce::Path clipPath;
            clipPath.addRectangle (*clip);
            g.reduceClipRegion (clipPath);
        }

        g.setColour (juce::Colours::white);
        g.fillPath (path);
    }

    Mask mask (w, h);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask.at (x, y) = (float) *data.getPixelPointer (x, y) / 255.0f;

    return mask;
}

// Outside counts as empty, so callers can sample neighbours at the border or use a mask smaller
// than the canvas.
float Mask::get (int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0.0f;

    return values[(size_t) (y * width + x)];
}

void Mask::blur (float sigma)
{
    if (sigma <= 0.0f)
        return;

    std::vector<float> scratch (values.size());

    // Each radius filters rows into scratch and then columns back into values, so the result is in
    // place after every round. The running sum makes the cost independent of sigma.
    for (const auto radius : boxRadii (sigma))
    {
        for (int y = 0; y < height; ++y)
            boxLine (values.data() + y * width, scratch.data() + y * width, width, 1, radius);

        for (int x = 0; x < width; ++x)
            boxLine (scratch.data() + x, values.data() + x, height, width, radius);
    }
}

Canvas::Canvas (int w, int h)
    : width (w)
    , height (h)
    , red ((size_t) (w * h), 0.0f)
    , green (red)
    , blue (red)
    , alpha (red)
{
}

// Returns the stored, premultiplied colour; passing it back to set would multiply by alpha twice.
Rgb Canvas::colourAt (int x, int y) const
{
    const auto i = index (x, y);
    return { red[i], green[i], blue[i] };
}

float Canvas::alphaAt (int x, int y) const { return alpha[index (x, y)]; }

// Takes a straight colour and replaces the pixel instead of mixing with it.
void Canvas::set (int x, int y, Rgb colour, float a)
{
    const auto i = index (x, y);
    red[i] = colour.r * a;
    green[i] = colour.g * a;
    blue[i] = colour.b * a;
    alpha[i] = a;
}

// Alpha is left alone, so light added to a fully transparent pixel does not appear in the final
// image.
void Canvas::addLight (int x, int y, Rgb light)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;

    const auto i = index (x, y);
    red[i] += light.r;
    green[i] += light.g;
    blue[i] += light.b;
}

void Canvas::blend (int x, int y, Rgb colour, float opacity)
{
    if (x < 0 || y < 0 || x >= width || y >= height || opacity <= 0.0f)
        return;

    const auto i = index (x, y);
    // Source-over on premultiplied values: blending 1 at opacity 0.5 over a stored 0.2 with alpha
    // 0.5 gives 0.6 and alpha 0.75. Opacity must not exceed 1, or the old content would be
    // subtracted.
    const auto keep = 1.0f - opacity;
    red[i] = red[i] * keep + colour.r * opacity;
    green[i] = green[i] * keep + colour.g * opacity;
    blue[i] = blue[i] * keep + colour.b * opacity;
    alpha[i] = alpha[i] * keep + opacity;
}

void Canvas::addLight (const Mask& mask, Rgb light, float gain)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (const auto m = mask.get (x, y); m > 0.0f)
                addLight (x, y, light * (m * gain));
}

void Canvas::blend (const Mask& mask, Rgb colour, float opacity)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            blend (x, y, colour, mask.get (x, y) * opacity);
}

void Canvas::addStar (float cx, float cy, float sigma, Rgb light)
{
    // Four sigmas plus a pixel of slack, beyond which the Gaussian is negligible. Sigma must be
    // above 0.
    const auto reach = (int) std::ceil (sigma * 4.0f + 1.0f);
    const auto x0 = (int) std::floor (cx) - reach, x1 = (int) std::floor (cx) + reach;
    const auto y0 = (int) std::floor (cy) - reach, y1 = (int) std::floor (cy) + reach;
    const auto k = 1.0f / (sigma * std::sqrt (2.0f));

    // Fraction of a unit Gaussian that falls on [a, a + 1).
    auto share = [k] (float a) { return 0.5f * (std::erf ((a + 1.0f) * k) - std::erf (a * k)); };

    // Peak-normalised: a star of light L has that brightness at its centre when it is large.
    const auto peak = 2.0f * juce::MathConstants<float>::pi * sigma * sigma;

    for (int y = y0; y <= y1; ++y)
    {
        // Light is integrated over the pixel's area rather than sampled at a point, so small stars
        // keep their total brightness wherever they fall between pixels. With sigma 0.5 and the
        // centre in the middle of a pixel, that pixel gets about 0.73 of the light.
        const auto wy = share ((float) y - cy);

        for (int x = x0; x <= x1; ++x)
            addLight (x, y, light * (peak * wy * share ((float) x - cx)));
    }
}

void Canvas::addSpikes (float cx, float cy, float length, float falloff, float thickness, Rgb light)
{
    // Starts one pixel out, so the centre gets no dot of its own, and a length below 1 draws
    // nothing.
    for (int i = 1; i <= (int) length; ++i)
    {
        const auto d = (float) i;
        // The linear factor brings the ray to exactly zero at a whole-number length, where the
        // exponential alone would end abruptly. With falloff 3, the halfway point has about 0.11
        // of the light.
        const auto ray = light * (std::exp (-falloff * d / length) * (1.0f - d / length));
        addStar (cx + d, cy, thickness, ray);
        addStar (cx - d, cy, thickness, ray);
        addStar (cx, cy + d, thickness, ray);
        addStar (cx, cy - d, thickness, ray);
    }
}

Canvas Canvas::downsampled (int factor) const
{
    // Integer division drops leftover columns and rows: a width of 1030 at factor 4 gives 257 and
    // ignores the last two.
    Canvas result (width / factor, height / factor);
    const auto norm = 1.0f / (float) (factor * factor);

    for (int y = 0; y < result.height; ++y)
    {
        for (int x = 0; x < result.width; ++x)
        {
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

            for (int sy = 0; sy < factor; ++sy)
            {
                for (int sx = 0; sx < factor; ++sx)
                {
                    const auto i = index (x * factor + sx, y * factor + sy);
                    // Averaging premultiplied values lets transparent samples lower the alpha
                    // without darkening the edge colour.
                    r += red[i];
                    g += green[i];
                    b += blue[i];
                    a += alpha[i];
                }
            }

            const auto o = result.index (x, y);
            result.red[o] = r * norm;
            result.green[o] = g * norm;
            result.blue[o] = b * norm;
            result.alpha[o] = a * norm;
        }
    }

    return result;
}

juce::Image Canvas::toImage (std::uint32_t ditherSeed) const
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto i = index (x, y);
            const auto a = clamp01 (alpha[i]);
            // Triangular dither of one step either way, independent per channel, so it reads as fine grain.
            auto dither = [&] (std::uint32_t channel) {
                // The two halves of one hash act as two uniform values; their sum less 1 runs from
                // -1 to 1 and peaks at 0.
                const auto h = hash (x, y, ditherSeed + channel);
                return ((float) (h & 0xffffu) + (float) (h >> 16)) / 65535.0f - 1.0f;
            };

            auto encode = [a] (float premultiplied, float offset) {
                // The tone and sRGB curves are not linear, so they must see the straight colour;
                // premultiplied input would shift the hue and brightness of translucent edges.
                const auto straight = a > 0.0f ? premultiplied / a : 0.0f;
                const auto v = toSrgb (shoulder (straight)) * 255.0f + offset;
                return (juce::uint8) std::clamp ((int) std::lround (v), 0, 255);
            };

            const auto a8 = (juce::uint8) std::clamp ((int) std::lround (a * 255.0f), 0, 255);
            juce::PixelARGB pixel (a8, encode (red[i], dither (0)), encode (green[i], dither (1)), encode (blue[i], dither (2)));
            // The image format stores premultiplied pixels. This also zeroes any dither left on
            // fully transparent ones.
            pixel.premultiply();
            *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y)) = pixel;
        }
    }

    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // The output stream appends to an existing file, so without this the new picture would follow
    // the old one's bytes.
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (! stream.openedOk())
        return false;

    juce::PNGImageFormat png;
    // The flush comes before the status check so that an error in writing out buffered data is
    // also reported.
    return png.writeImageToStream (image, stream) && (stream.flush(), stream.getStatus().wasOk());
}
