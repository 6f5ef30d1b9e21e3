#include "editor/SharedArtwork.h"

#include "BinaryData.h"

JUCE_IMPLEMENT_SINGLETON (SharedArtwork)

SharedArtwork::~SharedArtwork()
{
    stopTimer();
    clearSingletonInstance();
}

const juce::Image& SharedArtwork::getBanner()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // A picture that fails to decode stays null rather than being decoded again each time.
    if (! banner.isValid() && ! bannerFailed)
    {
        ++numBannerDecodes;
        banner = juce::ImageFileFormat::loadFrom (BinaryData::orbivex_banner_png, static_cast<size_t> (BinaryData::orbivex_banner_pngSize));
        bannerFailed = ! banner.isValid();
    }

    return banner;
}

void SharedArtwork::releaseBannerSoon()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (banner.isValid())
        startTimer (bannerHoldMs);
}

void SharedArtwork::releaseBanner()
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopTimer();
    banner = {};
}

void SharedArtwork::timerCallback()
{
    releaseBanner();
}

juce::Image SharedArtwork::findBackdrop (const BackdropKey& key, juce::Point<int> pixelSize) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return backdrop.isValid() && key == backdropKey && pixelSize == backdropPixelSize ? backdrop : juce::Image();
}

void SharedArtwork::keepBackdrop (const BackdropKey& key, juce::Point<int> pixelSize, const juce::Image& image)
{
    JUCE_ASSERT_MESSAGE_THREAD
    backdrop = image;
    backdropKey = key;
    backdropPixelSize = pixelSize;
}

void SharedArtwork::releaseUnusedBackdrop()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (backdrop.isValid() && backdrop.getReferenceCount() <= 1)
        backdrop = {};
}
