#include "Pictures.h"
#include "Raster.h"

namespace orbivex::artwork
{
juce::Image drawIcon (int size)
{
    Canvas canvas (size, size);
    return canvas.toImage (2u);
}
}
