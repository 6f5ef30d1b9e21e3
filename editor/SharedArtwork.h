#pragma once

#include "editor/BackdropCache.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

// What every editor in the process draws alike: the banner picture, decoded once, and the last backdrop
// an editor drew, so another editor at the same size and pixel scale only has to blit it.
// It lives until the framework shuts down (shutdownJuce_GUI deletes it with the other DeletedAtShutdown
// objects), not just as long as the editors: an editor closed and reopened must not decode again, and no
// image may outlive the framework, to be reported as a leak or freed after it when the library unloads.
// Message thread only.
class SharedArtwork final : private juce::DeletedAtShutdown
{
public:
    SharedArtwork() = default;
    ~SharedArtwork() override;

    const juce::Image& getBanner();
    int getNumBannerDecodes() const noexcept { return numBannerDecodes; }

    // A backdrop drawn from this key at this size in physical pixels, or a null image.
    juce::Image findBackdrop (const BackdropKey& key, juce::Point<int> pixelSize) const;
    void keepBackdrop (const BackdropKey& key, juce::Point<int> pixelSize, const juce::Image& image);

    // Drops the kept backdrop once no editor shows it; the banner stays.
    void releaseUnusedBackdrop();

    JUCE_DECLARE_SINGLETON_SINGLETHREADED (SharedArtwork, false)

private:
    juce::Image banner;
    bool bannerLoaded = false;
    int numBannerDecodes = 0;

    juce::Image backdrop;
    BackdropKey backdropKey;
    juce::Point<int> backdropPixelSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedArtwork)
};
