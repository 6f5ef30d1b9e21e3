/*
 * Paints the editor's fixed surfaces through functions that hold no state, so the same arguments
 * give the same picture and the result can be cached as an image. The background fills the whole
 * clip region and therefore has to be drawn before the banner, panels and footer rule that lie on
 * it. The banner goes through a further step: bannerSourceArea() chooses the part of the picture
 * to show, and drawBannerImage() scales that part into the frame.
 */
#include "editor/EditorBackdrop.h"

#include "editor/Palette.h"

namespace
{
constexpr int numStars = 46;
constexpr float frameInset = 4.5f;
constexpr float frameCornerSize = 13.0f;
// The banner's corner radii shrink by as much as each shape is inset: 12 at the edge, 10 at an
// inset of 2 and 9 at an inset of 3. This keeps the curves concentric, so change each radius with
// its inset.
constexpr float bannerCornerSize = 12.0f;
constexpr float bannerPictureInset = 2.0f;
constexpr float bannerPictureCornerSize = 10.0f;
constexpr float bannerInnerRuleInset = 3.0f;
constexpr float bannerInnerRuleCornerSize = 9.0f;
constexpr float tablePanelCornerSize = 12.0f;

// The cast selects the overload that takes alpha from 0 to 255 rather than the one from 0.0 to
// 1.0; 43 is about 17% opaque.
const juce::Colour frameOutline { Palette::cyan.withAlpha (static_cast<juce::uint8> (43)) };
const juce::Colour bannerShade { Palette::abyss.withAlpha (static_cast<juce::uint8> (71)) };
const juce::Colour bannerOutline { Palette::cyan.withAlpha (static_cast<juce::uint8> (87)) };
const juce::Colour bannerInnerRule { Palette::mint.withAlpha (static_cast<juce::uint8> (28)) };
const juce::Colour tablePanelFill { Palette::navy.withAlpha (static_cast<juce::uint8> (209)) };
const juce::Colour tablePanelOutline { Palette::cyan.withAlpha (static_cast<juce::uint8> (51)) };

void drawBannerImage (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> destination)
{
    if (! picture.isValid() || destination.getWidth() <= 0.0f || destination.getHeight() <= 0.0f || picture.getWidth() <= 0 || picture.getHeight() <= 0)
        return;

    const auto source = EditorBackdrop::bannerSourceArea (destination, picture.getWidth(), picture.getHeight());

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // This overload takes whole pixels, so the source area's fractions are rounded to the nearest
    // picture pixel.
    g.drawImage (picture,
                 juce::roundToInt (destination.getX()),
                 juce::roundToInt (destination.getY()),
                 juce::roundToInt (destination.getWidth()),
                 juce::roundToInt (destination.getHeight()),
                 juce::roundToInt (source.getX()),
                 juce::roundToInt (source.getY()),
                 juce::roundToInt (source.getWidth()),
                 juce::roundToInt (source.getHeight()));
}
}

void EditorBackdrop::drawBackground (juce::Graphics& g, int w, int h)
{
    g.setGradientFill (juce::ColourGradient (Palette::backgroundTop, 0.0f, 0.0f, Palette::abyss, static_cast<float> (w), static_cast<float> (h), false));
    g.fillAll();

    // A fixed pattern rather than random stars, so the same size always shows the same sky.
    if (w > 0 && h > 0)
    {
        for (int i = 0; i < numStars; ++i)
        {
            // Multiplying and wrapping scatters the stars: star 10 on a 1200 x 800 surface lands
            // at 1527 % 1200 = 327 and 849 % 800 = 49. The size check above also keeps the
            // remainder from dividing by zero.
            const auto x = static_cast<float> ((149 * i + 37) % w);
            const auto y = static_cast<float> ((83 * i + 19) % h);
            // Three sizes (0.7, 1.05 and 1.4) and four opacities (0.035 to 0.065) repeat at
            // different intervals, and every seventh star is violet, which hides the regularity.
            const auto size = static_cast<float> (i % 3) * 0.35f + 0.7f;
            const auto base = i % 7 == 0 ? Palette::violet : Palette::cyan;
            g.setColour (base.withAlpha (static_cast<float> (i % 4) * 0.01f + 0.035f));
            g.fillEllipse (x, y, size, size);
        }
    }

    g.setColour (frameOutline);
    // The 9 is twice frameInset, so the gap is equal on both sides: at a width of 1200 the frame
    // runs from 4.5 to 1195.5.
    g.drawRoundedRectangle (frameInset, frameInset, static_cast<float> (juce::jmax (0, w - 9)), static_cast<float> (juce::jmax (0, h - 9)), frameCornerSize, 1.0f);
}

void EditorBackdrop::drawBanner (juce::Graphics& g, juce::Rectangle<int> area, const juce::Image& picture)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    const auto banner = area.toFloat();
    const auto inner = banner.reduced (bannerPictureInset);

    // Painted first so that the frame still has a solid body when there is no valid picture.
    g.setColour (Palette::bannerBacking);
    g.fillRoundedRectangle (banner, bannerCornerSize);

    {
        juce::Graphics::ScopedSaveState saved (g);

        juce::Path clip;
        clip.addRoundedRectangle (inner.getX(), inner.getY(), inner.getWidth(), inner.getHeight(), bannerPictureCornerSize, bannerPictureCornerSize, true, true, true, true);
        // Rounds the picture's corners. The clip lasts only for this block; the outlines below lie
        // partly outside it and would otherwise be cut off.
        g.reduceClipRegion (clip);

        if (picture.isValid() && inner.getWidth() > 0.0f && inner.getHeight() > 0.0f)
            drawBannerImage (g, picture, inner);

        // The gradient starts halfway down, so the upper half stays untouched and the shade
        // deepens to its full strength at the bottom edge.
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, banner.getX(), banner.getY() + banner.getHeight() * 0.5f, bannerShade, banner.getX(), banner.getBottom(), false));
        g.fillRect (banner);
    }

    g.setColour (bannerOutline);
    g.drawRoundedRectangle (banner.reduced (0.5f), bannerCornerSize, 1.0f);

    g.setColour (bannerInnerRule);
    g.drawRoundedRectangle (banner.reduced (bannerInnerRuleInset), bannerInnerRuleCornerSize, 1.0f);
}

void EditorBackdrop::drawPanel (juce::Graphics& g, juce::Rectangle<int> r, float cornerSize)
{
    const auto bounds = r.toFloat();
    // The gradient runs from corner to corner, so its angle follows the panel's shape.
    g.setGradientFill (juce::ColourGradient (Palette::deepTeal, bounds.getX(), bounds.getY(), Palette::navy, bounds.getRight(), bounds.getBottom(), false));
    g.fillRoundedRectangle (bounds, cornerSize);

    g.setColour (Palette::panelOutline);
    g.drawRoundedRectangle (bounds.reduced (0.5f), cornerSize, 1.0f);
}

void EditorBackdrop::drawTablePanel (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto tablePanel = area.toFloat();
    // Partly transparent, at 209 of 255, so the sky behind stays faintly visible, unlike the
    // gradient that drawPanel() uses.
    g.setColour (tablePanelFill);
    g.fillRoundedRectangle (tablePanel, tablePanelCornerSize);
    g.setColour (tablePanelOutline);
    g.drawRoundedRectangle (tablePanel.reduced (0.5f), tablePanelCornerSize, 1.0f);
}

void EditorBackdrop::drawFooterRule (juce::Graphics& g, juce::Rectangle<int> footerArea)
{
    const auto footer = footerArea.toFloat();
    g.setColour (Palette::panelOutline);
    g.drawLine (footer.getX(), footer.getY(), footer.getRight(), footer.getY(), 1.0f);
}

// Works in picture pixels. For a 2048 x 430 picture and a 1140 x 228 destination, the scale is 1,
// the crop is 1800 wide and 1800 / 5 = 360 high, and its corner is at 1024 - 900 = 124 and 215 -
// 180 = 35.
juce::Rectangle<float> EditorBackdrop::bannerSourceArea (juce::Rectangle<float> destination, int pictureWidth, int pictureHeight)
{
    // Returns an empty area before the divisions below can meet a zero height or width.
    if (destination.getWidth() <= 0.0f || destination.getHeight() <= 0.0f || pictureWidth <= 0 || pictureHeight <= 0)
        return {};

    const auto pw = static_cast<float> (pictureWidth);
    const auto ph = static_cast<float> (pictureHeight);

    // The picture is designed in 2048 x 430 units; 1140 px of banner show 1800 of them.
    const auto scale = pw * 0.00048828125f;

    // A wider banner shows more of the picture instead of enlarging it, until the whole width is
    // in use: 1400 px would ask for about 2210 units and gets 2048.
    auto cropWidth = (destination.getWidth() / 1140.0f) * (scale * 1800.0f);
    cropWidth = cropWidth < 1.0f ? 1.0f : juce::jmin (cropWidth, pw);

    // Derived from the width after its limits, so a crop held at the picture's full width still
    // follows the destination's proportions.
    auto cropHeight = cropWidth / (destination.getWidth() / destination.getHeight());
    cropHeight = cropHeight < 1.0f ? 1.0f : juce::jmin (cropHeight, ph);

    // Centres the crop, then keeps it inside the picture. The upper bound cannot be negative,
    // because the crop is already no wider than the picture.
    auto cropX = scale * 1024.0f - cropWidth * 0.5f;
    cropX = cropX < 0.0f ? 0.0f : juce::jmin (cropX, pw - cropWidth);

    auto cropY = (ph / 430.0f) * 215.0f - cropHeight * 0.5f;
    cropY = cropY < 0.0f ? 0.0f : juce::jmin (cropY, ph - cropHeight);

    return { cropX, cropY, cropWidth, cropHeight };
}
