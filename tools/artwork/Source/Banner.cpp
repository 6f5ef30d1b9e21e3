/*
 * Paints a wide banner from back to front on one canvas: sky, stars, a galaxy, asteroids, a ringed
 * planet and the title. The sky sets every pixel, so it comes first. The planet reads the canvas
 * back and writes its blended result, so whatever should show behind it must already be there.
 * Asteroids and planet are shaded from one shared sun direction, which keeps their lit sides
 * consistent. Random draws and noise start from fixed seeds, so a change to the order of draws
 * changes the picture.
 */
#include "Lettering.h"
#include "Pictures.h"
#include "Raster.h"

#include <cmath>

namespace
{
constexpr int bannerWidth = 2048, bannerHeight = 430;

// The editor never shows more than about 1580 x 275 units around the centre at its smallest
// width and the full width but only 228 units of height at its largest, so the title and the
// planet live in x 300 to 1790, y 105 to 325.
const juce::Point<float> planetCentre { 1548.0f, 214.0f };
constexpr float planetRadius = 102.0f;
const juce::Point<float> galaxyCentre { 1168.0f, 140.0f };
constexpr float titleLeft = 318.0f;

// In picture space x runs right, y down and z towards the viewer, so a positive z is nearer.
struct Vec3
{
    float x, y, z;

    Vec3 operator+ (Vec3 o) const { return { x + o.x, y + o.y, z + o.z }; }
    Vec3 operator* (float k) const { return { x * k, y * k, z * k }; }
    float dot (Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    float length() const { return std::sqrt (dot (*this)); }
    // The vector must not have zero length, or this divides by zero; the vectors normalised here
    // have a non-zero z.
    Vec3 normalised() const { return *this * (1.0f / length()); }
};

// The sun is off the picture at the upper left, in front of the scene.
const Vec3 sunDirection = Vec3 { -0.72f, -0.38f, 0.58f }.normalised();

void paintSky (Canvas& canvas)
{
    const auto top = linear (0xFF030A12u);
    const auto middle = linear (0xFF0A1B2Cu);
    const auto haze = linear (0xFF0F2E4Au);
    const auto teal = linear (0xFF10323Cu);
    const auto violet = linear (0xFF2A1A46u);

    for (int y = 0; y < bannerHeight; ++y)
    {
        const auto fy = (float) y / (float) bannerHeight;

        for (int x = 0; x < bannerWidth; ++x)
        {
            // Both coordinates run from 0 to 1 although the banner is far wider than it is high.
            // At the cloud's frequencies one noise unit is about 228 pixels across but 134 down,
            // which stretches the wisps sideways.
            const auto fx = (float) x / (float) bannerWidth;
            auto colour = mix (top, middle, smoothStep (0.0f, 0.85f, fy));

            // A wide bluish haze around the planet and a faint one behind the title.
            const auto dxPlanet = ((float) x - planetCentre.x) / 700.0f;
            const auto dyPlanet = ((float) y - planetCentre.y) / 260.0f;
            // The haze adds 0.55 at the planet's centre and about 0.2 at 700 pixels to the side or
            // 260 above or below.
            colour += haze * (0.55f * std::exp (-(dxPlanet * dxPlanet + dyPlanet * dyPlanet)));

            const auto dxTitle = ((float) x - 700.0f) / 520.0f;
            const auto dyTitle = ((float) y - 215.0f) / 150.0f;
            colour += teal * (0.35f * std::exp (-(dxTitle * dxTitle + dyTitle * dyTitle)));

            // Thin nebular wisps drifting across, teal with patches of violet.
            const auto warp = fractalNoise (fx * 6.0f, fy * 2.0f, 3, 71u);
            const auto cloud = fractalNoise (fx * 9.0f + warp * 1.6f, fy * 3.2f + warp, 6, 17u);
            const auto wisp = smoothStep (0.48f, 0.82f, cloud);
            const auto tint = smoothStep (0.4f, 0.75f, fractalNoise (fx * 4.0f + 3.0f, fy * 1.5f, 4, 29u));
            colour += mix (teal, violet, tint) * (wisp * 0.9f);

            canvas.set (x, y, colour);
        }
    }
}

const StarTint bannerStarTints[] = { { 0.5f, 0xFFEEF7FAu }, { 0.78f, 0xFFB8D6FFu }, { 0.9f, 0xFF9FF7F2u }, { 0.96f, 0xFFFFDCA0u }, { 1.0f, 0xFFE2B8FFu } };

void paintStars (Canvas& canvas)
{
    Prng random (0x0B1E7A11u);

    // Many faint stars, fewer bright ones: brightness falls off as a steep power of a uniform value.
    for (int i = 0; i < 1500; ++i)
    {
        const auto x = random.uniform (0.0f, (float) bannerWidth);
        const auto y = random.uniform (0.0f, (float) bannerHeight);
        const auto u = random.uniform();
        // A draw of 0.5 gives about 0.018 and a draw near 1 about 0.365, so the constant term
        // carries most of the faint stars.
        const auto brightness = 0.015f + 0.35f * std::pow (u, 7.0f);
        const auto sigma = 0.42f + 0.35f * std::pow (random.uniform(), 3.0f);
        canvas.addStar (x, y, sigma, pickStarColour (random, bannerStarTints) * brightness);
    }

    for (int i = 0; i < 26; ++i)
    {
        const auto x = random.uniform (0.0f, (float) bannerWidth);
        const auto y = random.uniform (8.0f, (float) bannerHeight - 8.0f);
        const auto colour = pickStarColour (random, bannerStarTints);
        const auto brightness = random.uniform (0.5f, 1.3f);
        canvas.addStar (x, y, 0.8f, colour * brightness);
        canvas.addStar (x, y, 3.5f, colour * (brightness * 0.05f));

        // Seven of the 26 stars get spikes. The length is drawn only for those, so changing the
        // interval also changes the stars that follow.
        if (i % 4 == 0)
            canvas.addSpikes (x, y, random.uniform (10.0f, 22.0f), 3.2f, 0.45f, colour * (brightness * 0.22f));
    }
}

void paintGalaxy (Canvas& canvas)
{
    constexpr float radius = 84.0f, inclination = 0.42f, angle = -0.38f, pitch = 0.32f;
    const auto cosA = std::cos (angle), sinA = std::sin (angle);
    const auto arms = linear (0xFFAFC8FFu);
    const auto knots = linear (0xFFD9A8FFu);
    const auto core = linear (0xFFFFE3B0u);

    for (int y = (int) (galaxyCentre.y - radius); y <= (int) (galaxyCentre.y + radius); ++y)
    {
        for (int x = (int) (galaxyCentre.x - radius * 1.2f); x <= (int) (galaxyCentre.x + radius * 1.2f); ++x)
        {
            const auto dx = (float) x + 0.5f - galaxyCentre.x;
            const auto dy = (float) y + 0.5f - galaxyCentre.y;
            // Turns the offset back into the galaxy's own axes and undoes its tilt, so r is 1 at
            // the rim in each direction. On screen the disc reaches 84 pixels along its long axis
            // but only about 35 across it.
            const auto u = (dx * cosA + dy * sinA) / radius;
            const auto v = (-dx * sinA + dy * cosA) / (radius * inclination);
            // The small offset keeps the logarithm below finite at the very centre.
            const auto r = std::sqrt (u * u + v * v) + 1.0e-4f;
            const auto theta = std::atan2 (v, u);

            // Two logarithmic arms, mottled with noise so they break into clumps.
            const auto phase = theta - std::log (r / 0.08f) / std::tan (pitch);
            // Doubling the phase sets the two arms half a turn apart and hides the whole-turn jump
            // in atan2. The cube narrows them: halfway between crest and trough the arm has fallen
            // to 0.125.
            const auto arm = std::pow (0.5f + 0.5f * std::cos (2.0f * phase), 3.0f);
            const auto clumps = fractalNoise (u * 9.0f + 40.0f, v * 9.0f, 4, 5u);
            // The exponential alone would still leave about 0.016 at the rim and show an edge, so
            // the disc is also faded to zero between r = 0.6 and 1.
            const auto disc = std::exp (-r / 0.24f) * smoothStep (1.0f, 0.6f, r);
            const auto bulge = std::exp (-(r * r) / (0.09f * 0.09f));
            const auto armLight = disc * (0.25f + 1.1f * arm * (0.5f + clumps));
            const auto knotLight = disc * arm * smoothStep (0.62f, 0.8f, clumps) * 0.9f;

            canvas.addLight (x, y, arms * (armLight * 0.4f) + knots * (knotLight * 0.35f) + core * (bulge * 1.1f));
        }
    }
}

// Position and radius are in pixels and rotation is in radians. The seed selects the outline,
// bumps, craters and rock tone, so equal seeds give the same shape at another size or angle.
struct Asteroid
{
    float x, y, radius, rotation;
    std::uint32_t seed;
};

// Height of an asteroid's surface over its silhouette, 0 outside; p is in units of its radius.
float asteroidHeight (const Asteroid& a, float px, float py)
{
    const auto theta = std::atan2 (py, px);
    const auto s = (float) (a.seed % 97u) * 0.13f;
    // The noise is sampled round a circle rather than along theta, so the outline closes without a
    // step where theta jumps from pi to -pi. The sines close too, because their multiples of theta
    // are whole numbers.
    const auto outline = 1.0f + 0.15f * std::sin (2.0f * theta + s) + 0.07f * std::sin (3.0f * theta + 2.0f * s)
                         + 0.16f * (fractalNoise (std::cos (theta) * 1.4f + s, std::sin (theta) * 1.4f, 3, a.seed) - 0.5f);
    // Dividing by the outline makes d equal 1 exactly on the silhouette in whatever direction the
    // point lies.
    const auto d = std::sqrt (px * px + py * py) / outline;

    if (d >= 1.0f)
        return 0.0f;

    // The base shape is a dome, 0.9 high in the middle and falling to 0 at the silhouette.
    auto height = std::sqrt (1.0f - d * d) * 0.9f;
    height += 0.09f * fractalNoise (px * 3.5f + s, py * 3.5f, 4, a.seed + 1u);

    // A few shallow craters with raised rims.
    Prng craters (a.seed);

    // The generator restarts from the seed on each call, so neighbouring samples and the slope
    // measurements below see the same four craters.
    for (int i = 0; i < 4; ++i)
    {
        const auto cx = craters.uniform (-0.6f, 0.6f), cy = craters.uniform (-0.6f, 0.6f);
        const auto cr = craters.uniform (0.12f, 0.3f);
        const auto t = std::sqrt ((px - cx) * (px - cx) + (py - cy) * (py - cy)) / cr;

        // The bowl is 0.35 of the crater's radius deep at its centre and returns to zero at t = 1.
        // The rim is zero at both 1 and 1.3 with its peak at 1.15, so the pieces meet without a
        // step.
        if (t < 1.3f)
            height += cr * (t < 1.0f ? -0.35f * (1.0f - t * t) : 0.75f * (1.3f - t) * (t - 1.0f));
    }

    return height;
}

void paintAsteroid (Canvas& canvas, const Asteroid& a)
{
    const auto rock = linear (0xFF6E6258u);
    const auto rockDark = linear (0xFF2E2C2Eu);
    const auto rim = linear (0xFF2BE4DCu);
    const auto ambient = linear (0xFF0A1822u);
    const auto cosR = std::cos (a.rotation), sinR = std::sin (a.rotation);
    constexpr int samples = 3;
    constexpr float eps = 0.02f;
    // The sines alone can push the outline to 1.22 radii and the noise adds to that, so the box
    // extends well past the nominal radius.
    const auto reach = (int) std::ceil (a.radius * 1.45f);

    for (int y = (int) a.y - reach; y <= (int) a.y + reach; ++y)
    {
        for (int x = (int) a.x - reach; x <= (int) a.x + reach; ++x)
        {
            Rgb sum;
            auto covered = 0;

            for (int sy = 0; sy < samples; ++sy)
            {
                for (int sx = 0; sx < samples; ++sx)
                {
                    // The nine samples lie at one sixth, one half and five sixths of the pixel in
                    // each direction, and are then expressed in asteroid radii.
                    const auto wx = ((float) x + ((float) sx + 0.5f) / samples - a.x) / a.radius;
                    const auto wy = ((float) y + ((float) sy + 0.5f) / samples - a.y) / a.radius;
                    // The turn into the rock's own axes makes outline, craters and texture rotate
                    // together.
                    const auto px = wx * cosR + wy * sinR, py = -wx * sinR + wy * cosR;
                    const auto h = asteroidHeight (a, px, py);

                    // A crater near the edge can take the height below zero, and such a sample
                    // counts as uncovered as well.
                    if (h <= 0.0f)
                        continue;

                    // Normal from the height field, turned back into picture space.
                    const auto gx = (asteroidHeight (a, px + eps, py) - asteroidHeight (a, px - eps, py)) / (2.0f * eps);
                    const auto gy = (asteroidHeight (a, px, py + eps) - asteroidHeight (a, px, py - eps)) / (2.0f * eps);
                    const auto nx = gx * cosR - gy * sinR, ny = gx * sinR + gy * cosR;
                    const auto n = Vec3 { -nx, -ny, 1.0f }.normalised();

                    const auto diffuse = std::max (0.0f, n.dot (sunDirection));
                    const auto tone = fractalNoise (px * 2.0f + 9.0f, py * 2.0f, 3, a.seed + 7u);
                    const auto albedo = mix (rockDark, rock, tone);
                    // This light comes mostly from the right, opposite the sun, and gives the
                    // shaded side a thin cyan edge. The fourth power keeps it off surfaces that
                    // face the viewer.
                    const auto rimLight = std::pow (std::max (0.0f, n.x * 0.8f + n.y * 0.2f), 4.0f);

                    sum += albedo * (0.015f + 1.9f * std::pow (diffuse, 1.3f)) + rim * (0.14f * rimLight) + ambient * 0.5f;
                    ++covered;
                }
            }

            // The colour is averaged over covered samples only, and coverage goes into the
            // opacity. With 3 of 9 covered, the full rock colour is blended at one third; dividing
            // the sum by 9 as well would darken the edge twice.
            if (covered > 0)
                canvas.blend (x, y, sum * (1.0f / (float) covered), (float) covered / (float) (samples * samples));
        }
    }
}

void paintAsteroids (Canvas& canvas)
{
    const Asteroid asteroids[] = {
        { 118.0f, 248.0f, 40.0f, 0.4f, 101u },
        { 214.0f, 150.0f, 24.0f, 1.9f, 202u },
        { 58.0f, 118.0f, 15.0f, 2.7f, 303u },
        { 262.0f, 316.0f, 17.0f, 0.9f, 404u },
        { 176.0f, 372.0f, 9.0f, 4.1f, 505u },
        { 30.0f, 350.0f, 21.0f, 5.2f, 606u },
        { 286.0f, 214.0f, 7.0f, 1.2f, 707u },
        { 150.0f, 72.0f, 8.0f, 3.3f, 808u },
        { 318.0f, 112.0f, 5.0f, 0.3f, 909u },
        { 76.0f, 196.0f, 5.5f, 2.2f, 111u },
        { 236.0f, 262.0f, 4.5f, 3.9f, 222u },
        { 344.0f, 352.0f, 6.0f, 1.7f, 333u },
    };

    for (const auto& asteroid : asteroids)
        paintAsteroid (canvas, asteroid);
}

// Opacity of the ring at a distance from the planet's centre, in planet radii.
float ringDensity (float r)
{
    if (r < 1.32f || r > 2.22f)
        return 0.0f;

    // The second step has its edges reversed, so it falls to zero at the outer limit as the first
    // rises from the inner one. Without them the ring would start and stop abruptly at the cutoffs
    // above.
    const auto edges = smoothStep (1.32f, 1.4f, r) * smoothStep (2.22f, 2.14f, r);
    // At 1.86 radii the gap lets only 15 percent of the density remain, and 0.03 to either side
    // the ring is back to full.
    const auto gap = 1.0f - 0.85f * smoothStep (0.03f, 0.0f, std::abs (r - 1.86f));
    // A few sine ringlets with noise over them, so the bands do not look machined.
    const auto ringlets = fractalNoise (r * 38.0f, 2.5f, 3, 43u) - 0.5f;
    const auto bands = 0.55f + 0.16f * std::sin (r * 61.0f) + 0.14f * std::sin (r * 23.0f + 1.3f) + 0.5f * ringlets;
    const auto inner = 0.75f + 0.25f * smoothStep (1.4f, 1.7f, r);
    return edges * gap * bands * inner;
}

void paintPlanet (Canvas& canvas)
{
    constexpr float tiltX = 0.32f, turn = -0.2f;
    // The y part is derived from the tilt so that the normal has unit length; the ring and
    // latitude calculations depend on that.
    const auto nTilted = Vec3 { 0.0f, std::sqrt (1.0f - tiltX * tiltX), -tiltX };
    // Turning within the picture plane leaves z at -0.32, so the later division by it is never a
    // division by zero.
    const Vec3 ringNormal { nTilted.x * std::cos (turn) - nTilted.y * std::sin (turn), nTilted.x * std::sin (turn) + nTilted.y * std::cos (turn), nTilted.z };
    // These two directions lie in the ring plane at right angles to each other. With the ring
    // normal they form the planet's own axes, from which latitude and longitude are read, so the
    // cloud bands run parallel to the ring.
    const Vec3 equatorU { std::cos (turn), std::sin (turn), 0.0f };
    const auto equatorV = Vec3 { equatorU.y * ringNormal.z - equatorU.z * ringNormal.y, equatorU.z * ringNormal.x - equatorU.x * ringNormal.z, equatorU.x * ringNormal.y - equatorU.y * ringNormal.x };

    const Rgb bandColours[] = { linear (0xFF123A80u), linear (0xFF2466BEu), linear (0xFF4A98E0u), linear (0xFF2F86B8u), linear (0xFF7DB8EAu), linear (0xFF1C4C9Cu) };
    const auto night = linear (0xFF030A16u);
    const auto atmosphere = linear (0xFF47B8FFu);
    const auto rimCyan = linear (0xFF2BE4DCu);
    const auto ringLight = linear (0xFFC9D9E4u);
    const auto ringDust = linear (0xFF6F87A8u);
    const auto ringIce = linear (0xFFDDF2F8u);

    constexpr int samples = 3;
    // The ring ends at 2.22 radii, so the box has to reach further than that sideways; the tilt
    // makes it need less height.
    const auto reachX = (int) (planetRadius * 2.35f), reachY = (int) (planetRadius * 2.0f);

    for (int y = (int) planetCentre.y - reachY; y <= (int) planetCentre.y + reachY; ++y)
    {
        if (y < 0 || y >= bannerHeight)
            continue;

        for (int x = (int) planetCentre.x - reachX; x <= (int) planetCentre.x + reachX; ++x)
        {
            // Read once, before the pixel is overwritten. Each of the nine samples starts from
            // this colour, so earlier layers stay visible wherever planet and ring leave room.
            const auto background = canvas.colourAt (x, y);
            Rgb sum;

            for (int sy = 0; sy < samples; ++sy)
            {
                for (int sx = 0; sx < samples; ++sx)
                {
                    const auto px = ((float) x + ((float) sx + 0.5f) / samples - planetCentre.x) / planetRadius;
                    const auto py = ((float) y + ((float) sy + 0.5f) / samples - planetCentre.y) / planetRadius;
                    const auto d2 = px * px + py * py;
                    auto colour = background;

                    // Where the ring plane lies under this sample, and how much ring is there.
                    const auto ringZ = -(ringNormal.x * px + ringNormal.y * py) / ringNormal.z;
                    const Vec3 ringPoint { px, py, ringZ };
                    const auto ringR = ringPoint.length();
                    const auto density = ringDensity (ringR);
                    const auto onDisc = d2 < 1.0f;
                    const auto surfaceZ = onDisc ? std::sqrt (1.0f - d2) : 0.0f;

                    Rgb ringColour;

                    if (density > 0.0f)
                    {
                        // The planet's shadow falls across the ring on its far side from the sun.
                        const auto along = ringPoint.dot (sunDirection);
                        // Distance from the planet's centre to the sun's ray through this ring
                        // point. Below 1 the planet blocks the ray, and the step on the next line
                        // softens that limit. The maximum stops rounding from putting a negative
                        // value under the root.
                        const auto miss = std::sqrt (std::max (0.0f, ringR * ringR - along * along));
                        const auto lit = along < 0.0f ? smoothStep (0.96f, 1.04f, miss) : 1.0f;
                        const auto grain = fractalNoise (ringR * 90.0f, 0.5f, 2, 41u);
                        const auto outward = smoothStep (1.35f, 2.2f, ringR);
                        ringColour = mix (mix (ringDust, ringLight, 0.35f + 0.5f * grain), ringIce, 0.35f * outward) * (0.08f + 0.8f * lit);
                    }

                    // A density of 0.625 or more is fully opaque.
                    const auto ringOpacity = clamp01 (density * 1.6f);

                    // The far half of the ring, seen beside the planet.
                    if (density > 0.0f && (! onDisc) && ringZ < 0.0f)
                        colour = mix (colour, ringColour, ringOpacity);

                    // The disc replaces the colour instead of adding to it, hiding the sky and the
                    // far half of the ring. That is why the near half can only be laid on
                    // afterwards.
                    if (onDisc)
                    {
                        const Vec3 n { px, py, surfaceZ };
                        const auto latitude = n.dot (ringNormal);
                        const auto longitude = std::atan2 (n.dot (equatorV), n.dot (equatorU));
                        const auto swirl = fractalNoise (longitude * 2.2f, latitude * 7.0f, 5, 61u);
                        // Adding 6 keeps the position positive, so the remainder below is a valid
                        // index: latitude -1 without swirl still gives 1.36. Latitude 0 without
                        // swirl gives 10.2, which mixes colours 4 and 5 and stays close to colour
                        // 4.
                        const auto bandPosition = (latitude * 5.2f + 0.35f * swirl + 6.0f) * 1.7f;
                        const auto bandIndex = (int) std::floor (bandPosition);
                        const auto band = bandPosition - (float) bandIndex;
                        auto albedo = mix (bandColours[(size_t) (bandIndex % 6)], bandColours[(size_t) ((bandIndex + 1) % 6)], smoothStep (0.0f, 1.0f, band));
                        albedo = albedo * (0.85f + 0.3f * fractalNoise (longitude * 6.0f, latitude * 30.0f, 4, 63u));

                        // Fine streaks along the bands.
                        const auto streaks = std::sin (latitude * 70.0f + 2.0f * swirl);
                        albedo = albedo * (0.94f + 0.06f * streaks);

                        const auto sunDot = n.dot (sunDirection);
                        // The small shift carries daylight slightly past the terminator: a surface
                        // edge-on to the sun still gets about 0.057, while one facing it directly
                        // gets exactly 1.
                        const auto diffuse = std::max (0.0f, (sunDot + 0.06f) / 1.06f);
                        const auto limb = 0.6f + 0.4f * std::sqrt (surfaceZ);

                        // The ring's shadow on the planet, where the sun's ray crosses the ring plane.
                        auto shadow = 1.0f;
                        const auto towards = ringNormal.dot (sunDirection);

                        // A sun ray parallel to the ring plane never meets it, and dividing by a
                        // value near zero would give a meaningless crossing.
                        if (std::abs (towards) > 1.0e-3f)
                        {
                            // Distance from the surface along the sun's ray to the ring plane. A
                            // crossing at zero or below is not on the sunward side and casts no
                            // shadow; otherwise the ring removes at most 75 percent of the light.
                            const auto t = -n.dot (ringNormal) / towards;

                            if (t > 0.0f)
                                shadow = 1.0f - 0.75f * clamp01 (ringDensity ((n + sunDirection * t).length()));
                        }

                        // Zero at the middle of the disc and 1 at its edge. At a depth of 0.5 it
                        // is still only 0.125, so the atmosphere gathers near the limb.
                        const auto fresnel = std::pow (1.0f - surfaceZ, 3.0f);
                        colour = albedo * (diffuse * limb * shadow * 1.15f) + night * (1.0f - diffuse)
                                 + atmosphere * (fresnel * 0.55f * (0.15f + clamp01 (sunDot + 0.35f)))
                                 + rimCyan * (fresnel * 0.12f);
                    }
                    else
                    {
                        // Thin bright atmosphere just outside the limb, lit on the sun's side.
                        const auto d = std::sqrt (d2);
                        const Vec3 edge { px / d, py / d, 0.0f };
                        const auto litSide = clamp01 (edge.dot (sunDirection) + 0.45f);
                        // The tight glow drops to about 37 percent every 0.035 radii, or 3.6
                        // pixels. The faint one spreads over about 41 pixels and is brought to
                        // zero at 2 radii, so it leaves no visible border.
                        colour += atmosphere * (0.28f * std::exp (-(d - 1.0f) / 0.035f) * litSide)
                                  + atmosphere * (0.03f * std::exp (-(d - 1.0f) / 0.4f) * smoothStep (2.0f, 1.4f, d));
                    }

                    // The near half of the ring passes in front of the planet.
                    if (density > 0.0f && (ringZ >= surfaceZ || (! onDisc && ringZ >= 0.0f)))
                        colour = mix (colour, ringColour, ringOpacity);

                    sum += colour;
                }
            }

            // All nine samples count here, because each already contains the background where
            // nothing covers it. The pixel is therefore set, not blended.
            canvas.set (x, y, sum * (1.0f / (float) (samples * samples)));
        }
    }
}

void paintTitle (Canvas& canvas)
{
    const CapsStyle titleStyle { 92.0f, 0.15f, 0.22f };
    const CapsStyle taglineStyle { 21.0f, 0.15f, 0.62f };
    const juce::String title ("ORBIVEX"), tagline ("TEMPO  &  PITCH  REFERENCE");

    constexpr float titleTop = 138.0f, gap = 34.0f;
    const auto titleWidth = measureCaps (title, titleStyle);
    const auto taglineWidth = measureCaps (tagline, taglineStyle);
    // Centres the tagline under the title from their measured widths; a tagline wider than the
    // title would begin to the left of it.
    const auto taglineLeft = titleLeft + (titleWidth - taglineWidth) * 0.5f;
    const auto taglineTop = titleTop + titleStyle.capHeight + gap;

    const auto cyan = linear (0xFF2BE4DCu);
    const auto mint = linear (0xFF70FFF7u);
    const auto ice = linear (0xFFEEF7FAu);

    // Each mask is rendered once and kept sharp. The glows blur copies and are added first, so the
    // crisp letter faces drawn from the originals end up on top.
    auto titleMask = drawCaps (title, { titleLeft, titleTop }, titleStyle, bannerWidth, bannerHeight);
    auto taglineMask = drawCaps (tagline, { taglineLeft, taglineTop }, taglineStyle, bannerWidth, bannerHeight);

    // Glow: a wide soft halo, a medium bloom and a tight bright edge, all additive.
    for (const auto& [sigma, gain] : { std::pair { 36.0f, 0.9f }, std::pair { 11.0f, 0.55f }, std::pair { 2.5f, 0.32f } })
    {
        auto glow = titleMask;
        glow.blur (sigma);
        canvas.addLight (glow, cyan, gain);
    }

    for (const auto& [sigma, gain] : { std::pair { 10.0f, 0.35f }, std::pair { 2.5f, 0.5f } })
    {
        auto glow = taglineMask;
        glow.blur (sigma);
        canvas.addLight (glow, cyan, gain);
    }

    // Letter faces: ice at the top through mint to cyan at the baseline.
    for (int y = 0; y < bannerHeight; ++y)
    {
        const auto t = clamp01 (((float) y - titleTop) / titleStyle.capHeight);
        // Both branches give mint at 0.45, so the gradient has no visible seam; at 0.725 the face
        // is halfway from mint to cyan. The clamp holds the end colours above and below the
        // letters.
        const auto face = t < 0.45f ? mix (ice, mint, t / 0.45f) : mix (mint, cyan, (t - 0.45f) / 0.55f);

        for (int x = 0; x < bannerWidth; ++x)
        {
            canvas.blend (x, y, face * 1.1f, titleMask.get (x, y));
            canvas.blend (x, y, mix (mint, ice, 0.45f), taglineMask.get (x, y) * 0.95f);
        }
    }

    // Hairlines either side of the tagline, fading outwards.
    const auto lineY = (int) (taglineTop + taglineStyle.capHeight * 0.5f);

    // Each line is built from 90 small stars one pixel apart, which overlap into a continuous
    // stroke starting 24 pixels from the text. Strength falls from 0.6 to about 0.2 at the middle
    // and almost nothing at the end.
    for (int i = 0; i < 90; ++i)
    {
        const auto fadeOut = std::pow (1.0f - (float) i / 90.0f, 1.6f) * 0.6f;
        canvas.addStar (taglineLeft - 24.0f - (float) i, (float) lineY, 0.5f, cyan * fadeOut);
        canvas.addStar (taglineLeft + taglineWidth + 24.0f + (float) i, (float) lineY, 0.5f, cyan * fadeOut);
    }
}
}

juce::Image drawBanner()
{
    Canvas canvas (bannerWidth, bannerHeight);
    paintSky (canvas);
    paintStars (canvas);
    paintGalaxy (canvas);
    paintAsteroids (canvas);
    paintPlanet (canvas);
    paintTitle (canvas);
    return canvas.toImage (0xBA77E5u);
}
