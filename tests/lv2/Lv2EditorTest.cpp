// The plug-in's editor as an LV2 host embeds it, in the same process as the instance it edits
// (instance-access), in a window of the host's on an X display: a control port's value the host
// sends moves the editor's parameter without going back to the host, and where a restored state
// plays other values than the ports hold, the editor writes those values to the ports (protocol
// 0, a float), so that the host's controls show what plays.
#include "Lv2Instance.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib defines None, Bool and Status as macros, which googletest's headers use as names.
#include <X11/Xlib.h>

namespace
{
constexpr int blockSize = 512;

struct PortWrite
{
    std::uint32_t port, size, protocol;
    float value;

    bool operator== (const PortWrite& other) const
    {
        return port == other.port && size == other.size && protocol == other.protocol && value == other.value;
    }
};

void PrintTo (const PortWrite& write, std::ostream* out)
{
    *out << "port " << write.port << ", " << write.size << " bytes, protocol " << write.protocol << ": " << write.value;
}

class EmbeddedEditor
{
public:
    explicit EmbeddedEditor (Lv2Instance& lv2)
    {
        // As GTK hosts do, X errors are the host's to report, not the end of the process (Xlib's
        // own handler exits). Under load, JUCE's asynchronous MIT-SHM attach for the editor's
        // image is now and then refused (BadAccess): a picture lost, which these tests, reading
        // the ports and not the screen, pass over.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        display = XOpenDisplay (nullptr);

        if (display == nullptr)
            throw std::runtime_error ("no X display");

        parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 800, 600, 0, 0, 0);
        XMapWindow (display, parent);
        XFlush (display);

        module = dlopen (Lv2Instance::modulePath().c_str(), RTLD_NOW | RTLD_LOCAL);

        if (module == nullptr)
            throw std::runtime_error (dlerror());

        const auto entry = reinterpret_cast<const LV2UI_Descriptor* (*) (uint32_t)> (dlsym (module, "lv2ui_descriptor"));
        descriptor = entry != nullptr ? entry (0) : nullptr;

        if (descriptor == nullptr)
            throw std::runtime_error ("the module has no UI");

        instanceAccess = { LV2_INSTANCE_ACCESS_URI, lv2.handle() };
        parentFeature = { LV2_UI__parent, reinterpret_cast<void*> (static_cast<std::uintptr_t> (parent)) };
        idleFeature = { LV2_UI__idleInterface, nullptr };
        const LV2_Feature* features[] { &lv2.hostMapFeature(), &instanceAccess, &parentFeature, &idleFeature, nullptr };
        LV2UI_Widget widget = nullptr;
        ui = descriptor->instantiate (descriptor, Lv2Instance::uri(), Lv2Instance::bundlePath().c_str(), write, this, &widget, features);

        if (ui == nullptr)
            throw std::runtime_error ("the UI did not instantiate");

        idleInterface = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
        idle();
    }

    ~EmbeddedEditor()
    {
        descriptor->cleanup (ui);
        dlclose (module);
        XDestroyWindow (display, parent);
        XCloseDisplay (display);
    }

    EmbeddedEditor (const EmbeddedEditor&) = delete;
    EmbeddedEditor& operator= (const EmbeddedEditor&) = delete;

    // The host tells the UI a control port's value, then lets it run its events.
    void portEvent (std::uint32_t port, float value)
    {
        descriptor->port_event (ui, port, sizeof (float), 0, &value);
        idle();
    }

    std::vector<PortWrite> writes;

private:
    void idle()
    {
        for (int i = 0; i < 4 && idleInterface != nullptr; ++i)
            idleInterface->idle (ui);
    }

    static void write (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
    {
        float value = 0.0f;

        if (protocol == 0 && size == sizeof (float))
            value = *static_cast<const float*> (buffer);

        static_cast<EmbeddedEditor*> (controller)->writes.push_back ({ port, size, protocol, value });
    }

    Display* display = nullptr;
    Window parent = 0;
    void* module = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    LV2UI_Handle ui = nullptr;
    LV2_Feature instanceAccess {}, parentFeature {}, idleFeature {};
};

// Blocks of a chord on an audio thread of their own, as hosts run the plug-in; the output.
std::vector<float> runBlocks (Lv2Instance& lv2, int numBlocks)
{
    std::vector<float> left (blockSize), right (blockSize), outLeft (blockSize), outRight (blockSize), output;
    std::thread audioThread ([&] {
        for (int block = 0; block < numBlocks; ++block)
        {
            for (std::size_t i = 0; i < left.size(); ++i)
            {
                const auto t = static_cast<float> (block * blockSize) + static_cast<float> (i);
                left[i] = 0.3f * std::sin (0.031f * t) + 0.2f * std::sin (0.047f * t);
                right[i] = 0.3f * std::sin (0.029f * t) + 0.2f * std::sin (0.053f * t);
            }

            lv2.run (left.data(), right.data(), outLeft.data(), outRight.data(), blockSize);
            output.insert (output.end(), outLeft.begin(), outLeft.end());
            output.insert (output.end(), outRight.begin(), outRight.end());
        }
    });
    audioThread.join();
    return output;
}

// The values the host sends the editor play as they play when the host sets its ports: the
// editor moves the parameters, and sends none of them back.
TEST (Lv2Editor, FollowsTheHostsPortsWithoutSendingThemBack)
{
    const std::map<std::string, float> hostValues { { "gain", 80.0f }, { "shift", -5.0f }, { "freeze", 1.0f } };
    Lv2Instance edited (48000.0, blockSize), setByPorts (48000.0, blockSize), untouched (48000.0, blockSize);

    for (auto* lv2 : { &edited, &setByPorts, &untouched })
    {
        lv2->activate();
        runBlocks (*lv2, 1);
    }

    EmbeddedEditor editor (edited);

    for (const auto& [symbol, value] : hostValues)
    {
        editor.portEvent (edited.portIndexOf (symbol), value);
        setByPorts.set (symbol, value);
    }

    const auto output = runBlocks (edited, 24);
    EXPECT_EQ (output, runBlocks (setByPorts, 24));
    EXPECT_NE (output, runBlocks (untouched, 24));
    EXPECT_TRUE (editor.writes.empty());
}

// A project saved before the parameters were ports: the host gives them their defaults as it opens
// the editor, and the editor answers with the values the project plays, on the ports that differ.
TEST (Lv2Editor, WritesToTheHostsPortsTheValuesARestoredStatePlays)
{
    Lv2Instance saver (48000.0, blockSize);
    saver.set ("gain", 100.0f);
    saver.set ("shift", 4.0f);
    saver.activate();
    runBlocks (saver, 1);

    Lv2Instance reopened (48000.0, blockSize);
    ASSERT_EQ (reopened.restoreStateString (saver.saveStateString()), LV2_STATE_SUCCESS);
    reopened.activate();
    runBlocks (reopened, 1);

    EmbeddedEditor editor (reopened);

    for (const auto* symbol : { "freeze", "shift", "blur", "gain" })
        editor.portEvent (reopened.portIndexOf (symbol), reopened.portValue (symbol));

    const std::vector<PortWrite> expected { { reopened.portIndexOf ("shift"), sizeof (float), 0, 4.0f },
                                            { reopened.portIndexOf ("gain"), sizeof (float), 0, 100.0f } };
    EXPECT_EQ (editor.writes, expected);
}
} // namespace
