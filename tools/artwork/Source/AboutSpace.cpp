/*
 * Renders a space picture in layers on one canvas: glowing gas, stars, dust pillars over them,
 * then a few more stars in front. The gas sets each pixel outright, so it has to be painted first.
 * The pillars start as a density mask, which is then blurred to three widths to derive their
 * lighting and glow. The star passes draw from a single seeded generator, so changing a count or
 * the order of draws moves the stars that come later. The noise uses fixed seeds, which keeps the
 * shapes the same from run to run.
 */
#include "Pictures.h"
#include "Raster.h"

#include <cmath>

namespace
{
constexpr int aboutWidth = 1376, aboutHeight = 768;

// The young stars that light the pillars sit above the picture, a little left of centre.
const juce::Point<float> lightSource { 650.0f, -160.0f };

float ridge (float x, float y, int octaves, std::uint32_t seed)
{
    return 1.0f - std::abs (2.0f * fractalNoise (x, y, octaves, seed) - 1.0f);
}

void paintNebula (Canvas& canvas)
{
    const auto deep = linear (0xFF02070Cu);
    const auto navy = linear (0xFF0A1A30u);
    const auto red = linear (0xFFE8402Eu);
    const auto rose = linear (0xFFFF7A5Au);
    const auto blue = linear (0xFF2F7CFFu);
    const auto teal = linear (0xFF2BC8DCu);

    for (int y = 0; y < aboutHeight; ++y)
    {
        for (int x = 0; x < aboutWidth; ++x)
        {
            // Both coordinates are divided by the height, so the noise keeps its proportions; fx
            // therefore runs to about 1.79, not 1.
            const auto fx = (float) x / (float) aboutHeight, fy = (float) y / (float) aboutHeight;
            auto colour = mix (deep, navy, smoothStep (-0.2f, 1.2f, fy) * 0.8f);

            // Domain-warped clouds, so the gas curls instead of looking like plain noise.
            const auto wx = fractalNoise (fx * 2.2f, fy * 2.2f, 4, 11u);
            const auto wy = fractalNoise (fx * 2.2f + 5.2f, fy * 2.2f + 1.3f, 4, 12u);
            const auto cloud = fractalNoise (fx * 2.6f + 2.2f * wx, fy * 2.6f + 2.2f * wy, 7, 13u);
            // The sixth power thins the creases into threads: a ridge of 0.9 keeps about 0.53, but
            // one of 0.5 drops to about 0.016.
            const auto filaments = std::pow (ridge (fx * 4.0f + 1.5f * wx, fy * 4.0f + 1.5f * wy, 6, 14u), 6.0f);

            // Blue glow of ionised gas round the pillars, red hydrogen further out.
            const auto dx = ((float) x - 680.0f) / 520.0f, dy = ((float) y - 300.0f) / 360.0f;
            const auto core = std::exp (-(dx * dx + dy * dy));
            // Red is held back at the centre, where core is 1 and the clamp gives 0, and is at
            // full weight once core falls below about 0.18.
            const auto outer = clamp01 (1.25f - 1.4f * core);
            const auto redDensity = smoothStep (0.32f, 0.8f, cloud) * (0.15f + 0.85f * outer);
            const auto blueDensity = smoothStep (0.25f, 0.75f, cloud * 0.6f + core * 0.55f) * core;

            colour += red * (redDensity * 0.14f) + rose * (filaments * redDensity * 0.16f);
            colour += blue * (blueDensity * 0.2f) + teal * (blueDensity * blueDensity * 0.16f);
            colour += blue * (filaments * core * 0.06f);

            // Dark lanes of foreground dust cutting through the glow.
            const auto lanes = smoothStep (0.55f, 0.78f, fractalNoise (fx * 3.4f + 9.0f + wx, fy * 3.4f, 6, 15u));
            // A full lane leaves 40 percent of the light. This comes after the gas has been added,
            // so sky and gas darken together.
            colour = colour * (1.0f - 0.6f * lanes);

            canvas.set (x, y, colour);
        }
    }
}

// Sizes are in pixels. The tip is given, while the foot is always at the bottom edge of the
// picture; bend is the sideways push at half height and vanishes at both ends.
struct Pillar
{
    float topX, topY, baseX, topWidth, baseWidth, bend;
    std::uint32_t seed;
};

const Pillar pillars[] = {
    { 600.0f, 132.0f, 528.0f, 38.0f, 132.0f, 30.0f, 21u },
    { 786.0f, 282.0f, 806.0f, 34.0f, 108.0f, -22.0f, 22u },
    { 944.0f, 418.0f, 972.0f, 26.0f, 80.0f, 14.0f, 23u },
};

// Signed distance to a pillar's rough outline (negative inside), in pixels.
float pillarDistance (const Pillar& p, float x, float y)
{
    const auto span = (float) aboutHeight - p.topY;
    // This is 0 at the tip and above, and 1 at the bottom edge; the clamp also keeps the
    // fractional power below from getting a negative base. For the first pillar, y = 450 gives 0.5
    // and a centre of 600 - 36 + 30 = 594 before noise.
    const auto t = clamp01 ((y - p.topY) / span);
    const auto centre = p.topX + (p.baseX - p.topX) * t + p.bend * std::sin (juce::MathConstants<float>::pi * t)
                        + 22.0f * (fractalNoise (y / 150.0f, 0.5f, 3, p.seed) - 0.5f);
    const auto bulges = 1.0f + 0.45f * (fractalNoise (t * 4.0f, 7.5f, 3, p.seed + 2u) - 0.5f);
    // A power below 1 widens the pillar quickly under its head: halfway down, the first one is
    // already about 100 pixels from centre to side, where a straight taper would give 85.
    const auto halfWidth = (p.topWidth + (p.baseWidth - p.topWidth) * std::pow (t, 0.6f)) * bulges;

    float distance;
    // The head's centre lies one head radius below the tip, so the round cap ends close to topY.
    const auto headY = p.topY + p.topWidth * 1.1f;

    if (y < headY)
    {
        // A rounded head, a little wider than the neck below it and leaning to one side.
        const auto hx = (x - centre - 0.25f * (headY - y)) / 1.15f, hy = (y - headY) * 1.05f;
        distance = std::sqrt (hx * hx + hy * hy) - p.topWidth * 1.1f;
    }
    else
    {
        distance = std::abs (x - centre) - halfWidth;
    }

    // Coarse, medium and fine noise move the outline by adding to the distance, so from here on it
    // is only roughly a distance.
    distance += 46.0f * (fractalNoise (x / 120.0f, y / 120.0f, 3, p.seed + 5u) - 0.5f);
    distance += 16.0f * (fractalNoise (x / 34.0f, y / 34.0f, 3, p.seed + 7u) - 0.5f);
    distance += 3.5f * (fractalNoise (x / 9.0f, y / 9.0f, 2, p.seed + 9u) - 0.5f);
    return distance;
}

Mask pillarDensity()
{
    Mask density (aboutWidth, aboutHeight);

    for (int y = 0; y < aboutHeight; ++y)
    {
        for (int x = 0; x < aboutWidth; ++x)
        {
            const auto px = (float) x + 0.5f, py = (float) y + 0.5f;
            auto d = 0.0f;

            // The reversed edges make density rise from 0 at 2.5 pixels outside the outline to 1
            // at 5 pixels inside. Taking the maximum lets pillars overlap without adding up beyond
            // 1.
            for (const auto& p : pillars)
                d = std::max (d, smoothStep (2.5f, -5.0f, pillarDistance (p, px, py)));

            // The dark cloud the pillars rise from, along the bottom edge.
            const auto floorLine = py + 110.0f * (fractalNoise (px / 140.0f, 3.0f, 5, 31u) - 0.5f);
            // The cloud has full strength within 396 pixels of x = 740 and fades to nothing 720
            // pixels away.
            const auto floor = smoothStep (640.0f, 730.0f, floorLine) * smoothStep (0.0f, 0.45f, 1.0f - std::abs (px - 740.0f) / 720.0f);

            // Thinner patches inside, where the glow behind shows through the dust.
            const auto thin = 0.9f + 0.1f * fractalNoise (px / 60.0f, py / 60.0f, 4, 33u);
            density.at (x, y) = std::max (d, floor) * thin;
        }
    }

    return density;
}

void paintPillars (Canvas& canvas, const Mask& density)
{
    // Each blur works on its own copy because the sharp density is still needed for opacity: the
    // narrow blur gives the rim, the middle one the rounded body and the widest the glow.
    auto edge = density;
    edge.blur (2.5f);
    auto body = density;
    body.blur (16.0f);
    auto halo = density;
    halo.blur (24.0f);

    const auto dustDark = linear (0xFF140B08u);
    const auto dust = linear (0xFF3A2216u);
    const auto dustLit = linear (0xFF8C5634u);
    const auto rim = linear (0xFFFFA868u);
    const auto rimHot = linear (0xFFFFF0D8u);
    const auto glow = linear (0xFF7FB4FFu);

    for (int y = 0; y < aboutHeight; ++y)
    {
        for (int x = 0; x < aboutWidth; ++x)
        {
            const auto d = density.get (x, y);

            // Evaporating gas: a soft bluish glow round the pillars, strongest near their tops.
            const auto height = 1.0f - clamp01 (((float) y - 120.0f) / 600.0f);
            // The factor 1 - d keeps this glow outside the dust. It must be added before the early
            // exit below, since pixels without dust receive it too.
            const auto edgeGlow = halo.get (x, y) * (1.0f - d);
            canvas.addLight (x, y, glow * (edgeGlow * (0.05f + 0.14f * height)));

            if (d <= 0.0f)
                continue;

            const auto lx = lightSource.x - (float) x, ly = lightSource.y - (float) y;
            // The light is 160 pixels above the top row, so this length cannot be zero.
            const auto ll = std::sqrt (lx * lx + ly * ly);
            const auto dirX = lx / ll, dirY = ly / ll;

            const auto below = std::min (y + 1, aboutHeight - 1);

            // Rounded body: the blurred density read as a height field (it rises inwards), lit from the source.
            const auto bx = (body.get (x + 1, y) - body.get (x - 1, y)) * 14.0f;
            const auto by = (body.get (x, below) - body.get (x, y - 1)) * 14.0f;
            const auto nz = 1.0f / std::sqrt (1.0f + bx * bx + by * by);
            // The gradient points into the dust, so negating it gives the outward slope, which is
            // bright where it faces the light. Flat areas still get 0.35.
            const auto diffuse = clamp01 (-(bx * dirX + by * dirY) * nz + 0.35f * nz);

            // Rim: the outline where it faces the light.
            const auto ex = edge.get (x + 1, y) - edge.get (x - 1, y);
            const auto ey = edge.get (x, below) - edge.get (x, y - 1);
            const auto facing = clamp01 (-(ex * dirX + ey * dirY) * 5.0f);

            const auto texture = fractalNoise ((float) x / 55.0f, (float) y / 55.0f, 6, 41u);
            const auto lift = height * height;
            auto colour = mix (dustDark, dust, texture * (0.35f + 0.65f * lift));
            colour = mix (colour, dustLit, diffuse * lift * (0.3f + 0.7f * texture));
            // The higher power confines the hot colour to edges that face the light squarely: a
            // facing of 0.5 keeps only about 0.18.
            colour += rim * (facing * (0.25f + 0.75f * height) * 1.0f) + rimHot * (std::pow (facing, 2.5f) * height * 1.3f);

            canvas.blend (x, y, colour, clamp01 (d * 1.02f));
        }
    }
}

const StarTint aboutStarTints[] = { { 0.45f, 0xFFEEF7FAu }, { 0.8f, 0xFFB4CCFFu }, { 0.93f, 0xFFFFD9A8u }, { 1.0f, 0xFFFFB4B4u } };

void paintStars (Canvas& canvas, Prng& random, int count, float maxBrightness)
{
    for (int i = 0; i < count; ++i)
    {
        const auto x = random.uniform (0.0f, (float) aboutWidth);
        const auto y = random.uniform (0.0f, (float) aboutHeight);
        // The sixth power leaves few bright stars: with a maximum of 0.45, a draw of 0.5 gives
        // about 0.027 and a draw near 1 about 0.47.
        const auto brightness = 0.02f + maxBrightness * std::pow (random.uniform(), 6.0f);
        const auto sigma = 0.45f + 0.4f * std::pow (random.uniform(), 3.0f);
        canvas.addStar (x, y, sigma, pickStarColour (random, aboutStarTints) * brightness);
    }
}

void paintBrightStars (Canvas& canvas, Prng& random, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const auto x = random.uniform (20.0f, (float) aboutWidth - 20.0f);
        const auto y = random.uniform (20.0f, (float) aboutHeight - 20.0f);
        const auto colour = pickStarColour (random, aboutStarTints);
        const auto brightness = random.uniform (0.6f, 1.5f);
        canvas.addStar (x, y, 1.0f, colour * brightness);
        // A second, wider star at 5 percent brightness forms a halo round the sharp one.
        canvas.addStar (x, y, 4.5f, colour * (brightness * 0.05f));
        canvas.addSpikes (x, y, random.uniform (14.0f, 34.0f), 3.0f, 0.5f, colour * (brightness * 0.25f));
    }
}
}

juce::Image drawAboutSpace()
{
    Canvas canvas (aboutWidth, aboutHeight);
    Prng random (0x5ACE0F1Au);

    paintNebula (canvas);
    paintStars (canvas, random, 3200, 0.45f);
    paintBrightStars (canvas, random, 10);
    paintPillars (canvas, pillarDensity());

    // A few stars in front of the dust.
    paintStars (canvas, random, 120, 0.5f);
    paintBrightStars (canvas, random, 3);

    return canvas.toImage (0xAB0E7u);
}
