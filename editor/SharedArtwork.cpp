#include "editor/SharedArtwork.h"

#include "BinaryData.h"
#include "editor/ResidentPages.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

JUCE_IMPLEMENT_SINGLETON (SharedArtwork)

namespace
{
// The PNG's own bytes (1.3 MB of the binary) are not needed once it is decoded.
juce::Image decodeBanner()
{
    const auto size = static_cast<size_t> (BinaryData::orbivex_banner_pngSize);
    auto picture = juce::ImageFileFormat::loadFrom (BinaryData::orbivex_banner_png, size);
    // Must follow the decode, which reads these bytes.
    releaseResidentPages (BinaryData::orbivex_banner_png, size);
    return picture;
}
}

class SharedArtwork::DecodeThread
{
public:
    DecodeThread()
        : thread ([this] { run(); })
    {
    }

    ~DecodeThread()
    {
        {
            const std::scoped_lock lock (mutex);
            quit = true;
        }

        wake.notify_one();
        thread.join();
    }

    std::future<juce::Image> decode()
    {
        std::future<juce::Image> result;

        {
            const std::scoped_lock lock (mutex);
            requests.emplace_back();
            result = requests.back().get_future();
        }

        wake.notify_one();
        return result;
    }

private:
    // A request made before quitting is still answered, so no future is left without its picture.
    void run()
    {
        std::unique_lock lock (mutex);

        for (;;)
        {
            wake.wait (lock, [this] { return quit || ! requests.empty(); });

            if (requests.empty())
                return;

            auto request = std::move (requests.front());
            requests.pop_front();
            lock.unlock();
            request.set_value (decodeBanner());
            lock.lock();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::promise<juce::Image>> requests;
    bool quit = false;
    std::thread thread;
};

SharedArtwork::SharedArtwork()
    : decodeThread (std::make_unique<DecodeThread>())
{
}

SharedArtwork::~SharedArtwork()
{
    stopTimer();

    // The worker may still be decoding, so it has to finish before this object goes.
    if (pendingBanner.valid())
        pendingBanner.wait();

    clearSingletonInstance();
}

void SharedArtwork::prepareBanner()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (banner.isValid() || bannerFailed || pendingBanner.valid())
        return;

    ++numBannerDecodes;
    pendingBanner = decodeThread->decode();

    // An editor that is never painted does not keep it.
    startTimer (bannerHoldMs);
}

// Starts no timer itself: a caller that draws from the picture follows with releaseBannerSoon, or
// a banner decoded here stays held.
const juce::Image& SharedArtwork::getBanner()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (pendingBanner.valid())
    {
        // Blocks while the worker is still decoding; get() also leaves the future invalid, so the
        // next call returns the stored picture.
        banner = pendingBanner.get();
        bannerFailed = ! banner.isValid();
    }
    else if (! banner.isValid() && ! bannerFailed)
    {
        // A picture that fails to decode stays null rather than being decoded again each time.
        ++numBannerDecodes;
        banner = decodeBanner();
        bannerFailed = ! banner.isValid();
    }

    return banner;
}

void SharedArtwork::releaseBannerSoon()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (holdsBanner())
        startTimer (bannerHoldMs);
}

void SharedArtwork::releaseBanner()
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopTimer();

    if (pendingBanner.valid())
        pendingBanner.wait();

    // bannerFailed is left alone, so a picture known not to decode is not tried again.
    pendingBanner = {};
    banner = {};
}

void SharedArtwork::timerCallback()
{
    releaseBanner();

#if defined(__GLIBC__)
    // A backdrop is drawn whole and kept in parts; glibc's allocator keeps the whole image's pages
    // (freed below the parts, and smaller than the banner, so not mapped apart) for later blocks.
    // Once drawing has been quiet for a while, they go back to the system.
    malloc_trim (0);
#endif
}

BackdropPixels SharedArtwork::findBackdrop (const BackdropKey& key, juce::Point<int> pixelSize) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return backdrop.isValid() && key == backdropKey && pixelSize == backdrop.size ? backdrop : BackdropPixels();
}

void SharedArtwork::keepBackdrop (const BackdropKey& key, const BackdropPixels& pixels)
{
    JUCE_ASSERT_MESSAGE_THREAD
    backdrop = pixels;
    backdropKey = key;
}

void SharedArtwork::releaseUnusedBackdrop()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // The parts are held together: one part no editor holds means none does.
    if (backdrop.isValid() && backdrop.parts.front().image.getReferenceCount() <= 1)
        backdrop = {};
}
