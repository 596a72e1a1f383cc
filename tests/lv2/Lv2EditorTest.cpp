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

// One block on an audio thread of its own, as hosts run the plug-in; what the plug-in then tells
// the host its values are (patch:Set on its output, in the parameters' ranges).
std::map<std::string, float> runBlock (Lv2Instance& lv2)
{
    std::vector<float> in (blockSize), outLeft (blockSize), outRight (blockSize);
    std::thread audioThread ([&] { lv2.run (in.data(), in.data(), outLeft.data(), outRight.data(), blockSize); });
    audioThread.join();
    return lv2.valuesSent();
}

TEST (Lv2Editor, FollowsTheHostsPortsWithoutSendingThemBack)
{
    Lv2Instance lv2 (48000.0, blockSize);
    lv2.activate();
    runBlock (lv2);

    EmbeddedEditor editor (lv2);
    editor.portEvent (lv2.portIndexOf ("gain"), 80.0f);
    editor.portEvent (lv2.portIndexOf ("shift"), -5.0f);
    editor.portEvent (lv2.portIndexOf ("freeze"), 1.0f);

    const auto values = runBlock (lv2);
    EXPECT_FLOAT_EQ (values.at ("gain"), 0.8f);
    EXPECT_FLOAT_EQ (values.at ("shift"), -5.0f);
    EXPECT_FLOAT_EQ (values.at ("freeze"), 1.0f);
    EXPECT_EQ (values.count ("blur"), 0u);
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
    runBlock (saver);

    Lv2Instance reopened (48000.0, blockSize);
    ASSERT_EQ (reopened.restoreStateString (saver.saveStateString()), LV2_STATE_SUCCESS);
    reopened.activate();
    runBlock (reopened);

    EmbeddedEditor editor (reopened);

    for (const auto* symbol : { "freeze", "shift", "blur", "gain" })
        editor.portEvent (reopened.portIndexOf (symbol), reopened.portValue (symbol));

    const std::vector<PortWrite> expected { { reopened.portIndexOf ("shift"), sizeof (float), 0, 4.0f },
                                            { reopened.portIndexOf ("gain"), sizeof (float), 0, 100.0f } };
    EXPECT_EQ (editor.writes, expected);
}
} // namespace
