// The switches as a host sets them: a normalised value between off and on, which automation
// curves and validators send, and what the host then reads back.
#include "LoadedPlugin.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

namespace
{
using namespace Steinberg;

// Counts the host callbacks that ask it to read the parameter values again.
class RecordingComponentHandler final : public vst3host::HostObject<Vst::IComponentHandler>
{
public:
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if ((flags & Vst::kParamValuesChanged) != 0)
            ++valuesChanged;

        return kResultOk;
    }

    int valuesChanged = 0;
};

// A switch reads back as the side the host's value selects, from the moment it is set, and the
// host is asked to read it again exactly when that differs from what it sent; a saved state then
// restores the value the host read.
TEST (HostileHost, ASwitchSetBetweenOffAndOnReadsBackAsTheSideItSelects)
{
    const struct
    {
        double sent, readBack;
    } cases[] = { { 0.508873, 1.0 }, { 0.49, 0.0 }, { 0.5, 1.0 }, { 1.0, 1.0 }, { 0.0, 0.0 }, { 1.7, 1.0 }, { 1e-9, 0.0 } };

    for (const char* title : { "Freeze", "Bypass" })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (title) + " set to " + std::to_string (c.sent));
            LoadedPlugin loaded;
            auto* handler = new RecordingComponentHandler();
            loaded.plugin.controller->setComponentHandler (handler);
            const auto id = loaded.plugin.parameterId (title);

            loaded.plugin.controller->setParamNormalized (id, c.sent);
            EXPECT_EQ (loaded.plugin.controller->getParamNormalized (id), c.readBack);
            EXPECT_EQ (handler->valuesChanged, c.sent == c.readBack ? 0 : 1);

            const auto saved = loaded.plugin.state();
            loaded.plugin.controller->setParamNormalized (id, 1.0 - c.readBack);
            loaded.setState (saved);
            EXPECT_EQ (loaded.normalisedValue (title), c.readBack) << "restored as the host read it";

            loaded.plugin.controller->setComponentHandler (nullptr);
            handler->release();
        }
    }

    LoadedPlugin loaded;
    const auto shift = loaded.plugin.parameterId ("Shift");
    loaded.plugin.controller->setParamNormalized (shift, 0.508873);
    EXPECT_EQ (loaded.plugin.controller->getParamNormalized (shift), 0.508873) << "a continuous parameter keeps its value";
}
} // namespace
