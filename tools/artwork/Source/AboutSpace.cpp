#include "Pictures.h"
#include "Raster.h"

namespace orbivex::artwork
{
juce::Image drawAboutSpace()
{
    Canvas canvas (1376, 768);
    return canvas.toImage (1u);
}
}
