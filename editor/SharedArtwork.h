#pragma once

#include "editor/BackdropCache.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <future>
#include <memory>

// What every editor in the process draws alike: the banner picture, and the last backdrop an editor
// drew, so another editor at the same size and pixel scale only has to blit it.
// The decoded banner (3.4 MB) is only needed to draw a backdrop, which then holds it: it is let go
// once no backdrop has been drawn for a while, and decoded again for the next one. The wait keeps a
// resize, which draws a backdrop for every step, from decoding it each time. The decode runs on a
// thread of its own while the editor is built and the sky is drawn, the two things a backdrop does
// before it needs the picture.
// It lives until the framework shuts down (shutdownJuce_GUI deletes it with the other DeletedAtShutdown
// objects), not just as long as the editors: no image may outlive the framework, to be reported as a
// leak or freed after it when the library unloads. Message thread only.
class SharedArtwork final : private juce::DeletedAtShutdown, private juce::Timer
{
public:
    static constexpr int bannerHoldMs = 1000;

    SharedArtwork();
    ~SharedArtwork() override;

    // Starts decoding the banner on another thread unless it is held or being decoded already.
    void prepareBanner();

    // The banner, decoded (or waited for) if it is not held now; null if it does not decode.
    const juce::Image& getBanner();
    int getNumBannerDecodes() const noexcept { return numBannerDecodes; }
    bool holdsBanner() const noexcept { return banner.isValid() || pendingBanner.valid(); }

    // A backdrop has just been drawn from the banner: it is let go after bannerHoldMs unless another
    // backdrop needs it first.
    void releaseBannerSoon();
    void releaseBanner();

    // A backdrop drawn from this key at this size in physical pixels, or none.
    BackdropPixels findBackdrop (const BackdropKey& key, juce::Point<int> pixelSize) const;
    void keepBackdrop (const BackdropKey& key, const BackdropPixels& pixels);

    // Drops the kept backdrop once no editor shows it; the banner stays.
    void releaseUnusedBackdrop();

    JUCE_DECLARE_SINGLETON_SINGLETHREADED (SharedArtwork, false)

private:
    void timerCallback() override;

    // One thread for every decode, kept until the framework shuts down. A thread made for each decode
    // starts queued on the message thread's processor, behind the very frame it was to run beside; one
    // that is asleep is woken on a free processor.
    class DecodeThread;
    std::unique_ptr<DecodeThread> decodeThread;

    juce::Image banner;
    std::future<juce::Image> pendingBanner;
    bool bannerFailed = false;
    int numBannerDecodes = 0;

    BackdropPixels backdrop;
    BackdropKey backdropKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedArtwork)
};
