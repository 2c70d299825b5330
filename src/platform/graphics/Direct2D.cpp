#include "platform/graphics/Direct2D.h"

namespace vel {

namespace {
int gAvailable = 0;
}

void InitDirect2D()
{
    // The renderer's factories cannot be created on this platform: stay unavailable, without a message.
    gAvailable = 0;
}

void DoneDirect2D()
{
    gAvailable = 0;
}

int DirectWriteAvailable()
{
    return gAvailable;
}

TColorF ColorToD2D(TColor c)
{
    return { ColorRed(c) / 255.0f, ColorGreen(c) / 255.0f, ColorBlue(c) / 255.0f, 1.0f };
}

} // namespace vel
