// Opens the plug-in's editor in a window of the X server in DISPLAY, as a host that keeps Xlib's
// default error handler does: any X error the editor causes ends this process with status 1.
// Exits 0 when the editor opened, drew for a moment and closed.
#include "LoadedPlugin.h"

#include "pluginterfaces/gui/iplugview.h"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

int main()
{
    using namespace Steinberg;

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return 2;

    const auto parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 640, 480, 0, 0, 0);
    XMapWindow (display, parent);
    XSync (display, False);
    auto result = 0;

    {
        LoadedPlugin loaded;
        IPtr<IPlugView> view (loaded.plugin.controller->createView (Vst::ViewType::kEditor), false);

        if (view == nullptr || view->attached (reinterpret_cast<void*> (parent), kPlatformTypeX11EmbedWindowID) != kResultOk)
        {
            result = 3;
        }
        else
        {
            // The editor's requests go over a connection of its own; its errors arrive while its
            // message thread reads the server's answers.
            for (int i = 0; i < 50; ++i)
            {
                XSync (display, False);
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }

            view->removed();
        }
    }

    XDestroyWindow (display, parent);
    XCloseDisplay (display);
    return result;
}
