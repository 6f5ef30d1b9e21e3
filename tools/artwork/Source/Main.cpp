#include "Pictures.h"
#include "Raster.h"

#include <functional>
#include <iostream>

namespace
{
struct Picture
{
    const char* fileName;
    std::function<juce::Image()> draw;
};
}

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: orbivex-artwork <output folder>\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    // Drawing creates framework singletons (the typeface cache among them) that are released here.
    const juce::ScopedJuceInitialiser_GUI framework;

    using namespace orbivex::artwork;

    const Picture pictures[] = {
        { "orbivex_banner.png", [] { return drawBanner(); } },
        { "orbivex_about_space.png", [] { return drawAboutSpace(); } },
        { "orbivex_icon_256.png", [] { return drawIcon (256); } },
        { "orbivex_icon_48.png", [] { return drawIcon (48); } },
        { "orbivex_icon_32.png", [] { return drawIcon (32); } },
        { "orbivex_icon_16.png", [] { return drawIcon (16); } },
    };

    for (const auto& picture : pictures)
    {
        const auto file = folder.getChildFile (picture.fileName);

        if (! writePng (picture.draw(), file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << file.getFullPathName() << " (" << file.getSize() << " bytes)\n";
    }

    return 0;
}
