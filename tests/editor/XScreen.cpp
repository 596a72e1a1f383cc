/*
 * Reads rectangles of the root window through one Xlib connection kept in display. connect() has
 * to return an empty string before grab() is called, because grab() uses the connection without
 * testing it. The image's own channel masks decide how each pixel is taken apart, and the result
 * is repacked as 0x00rrggbb.
 */
#include "XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace XScreen
{
namespace
{
Display* display = nullptr;

// Xlib's default handler ends the process on a protocol error; returning from this one lets the
// program go on.
int ignore (Display*, XErrorEvent*)
{
    return 0;
}

// Counts the zero bits below the lowest set bit: 0xff0000 gives 16. The zero test keeps an empty
// mask from looping forever.
int shiftOf (unsigned long mask)
{
    int shift = 0;

    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }

    return shift;
}
} // namespace

void ignoreProtocolErrors()
{
    XSetErrorHandler (ignore);
}

std::string connect()
{
    // A repeated call keeps the connection already open.
    if (display == nullptr)
        display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return "cannot open the X display (DISPLAY is unset or the server is not running)";

    if (DefaultDepth (display, DefaultScreen (display)) < 24)
        return "the X display has fewer than 24 bits per pixel";

    return {};
}

Pixels grab (int x, int y, int width, int height)
{
    Pixels pixels;
    auto* image = XGetImage (display, DefaultRootWindow (display), x, y, (unsigned int) width,
                             (unsigned int) height, AllPlanes, ZPixmap);

    if (image == nullptr)
        return pixels;

    const auto redShift = shiftOf (image->red_mask);
    const auto greenShift = shiftOf (image->green_mask);
    const auto blueShift = shiftOf (image->blue_mask);

    pixels.width = width;
    pixels.height = height;
    pixels.rgb.reserve ((size_t) (width * height));

    for (int row = 0; row < height; ++row)
    {
        for (int column = 0; column < width; ++column)
        {
            const auto value = XGetPixel (image, column, row);
            const auto red = (value & image->red_mask) >> redShift;
            const auto green = (value & image->green_mask) >> greenShift;
            const auto blue = (value & image->blue_mask) >> blueShift;
            pixels.rgb.push_back ((std::uint32_t) ((red << 16) | (green << 8) | blue));
        }
    }

    XDestroyImage (image);
    return pixels;
}
} // namespace XScreen
