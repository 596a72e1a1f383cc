// libFuzzer target: any bytes, handed to the built module as saved state the way a host opens a
// project: the component restores them, the controller takes them over, and the host saves the
// project again. A crash, a sanitizer report, a hang or a parameter outside its normalised range
// is a finding.
//
// The bytes come in a stream that tells its size (ISizeableStream), as most hosts hand over: to
// one instance whole, to another in pieces of a few bytes per read, as some hosts' streams give
// them. The two instances start alike and must save alike after every input.

#include "HostServices.h"
#include "HostStream.h"
#include "PluginInstance.h"
#include "Vst3Module.h"

#include "public.sdk/source/common/memorystream.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Steinberg;

namespace
{

// The bundle of this build, or the one ZADAZOR_FUZZ_BUNDLE names (a copy kept aside for a long
// run while the tree is rebuilt, or another build of the plug-in).
const char* bundlePath()
{
    const auto* named = std::getenv ("ZADAZOR_FUZZ_BUNDLE");
    return named != nullptr ? named : ZADAZOR_VST3_BUNDLE;
}

// One module and its instances for the whole run: a host keeps its plug-in alive across projects,
// and creating instances per input would spend the run on construction.
struct FuzzedPlugin
{
    vst3host::HostApplication host;
    vst3host::Vst3Module module { bundlePath() };
    vst3host::PluginInstance readWhole { module.factory(), &host };
    vst3host::PluginInstance readInPieces { module.factory(), &host };
};

FuzzedPlugin& fuzzedPlugin()
{
    static auto* instance = new FuzzedPlugin;
    return *instance;
}

void requireNormalisedParameters (Vst::IEditController& controller)
{
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        controller.getParameterInfo (i, info);
        const auto value = controller.getParamNormalized (info.id);

        if (! (value >= 0.0 && value <= 1.0))
        {
            std::fprintf (stderr, "parameter \"%s\" reads %g after restoring the state\n",
                          vst3host::toUtf8 (info.title).c_str(), value);
            std::abort();
        }
    }
}

// Opens the bytes as a project, read at most largestRead bytes at a time, and saves it again.
std::vector<char> reopened (vst3host::PluginInstance& plugin, const std::uint8_t* data, std::size_t size, int32 largestRead)
{
    IPtr<vst3host::SizedHostStream> project (new vst3host::SizedHostStream (std::vector<char> (data, data + size), largestRead), false);
    plugin.component->setState (project);
    project->seek (0, IBStream::kIBSeekSet, nullptr);
    plugin.controller->setComponentState (project);
    requireNormalisedParameters (*plugin.controller);

    MemoryStream saved;
    plugin.component->getState (&saved);
    return { saved.getData(), saved.getData() + saved.getSize() };
}

} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzedPlugin();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    constexpr int32 wholeStream = 0x7fffffff;
    auto& plugin = fuzzedPlugin();
    const auto whole = reopened (plugin.readWhole, data, size, wholeStream);
    const auto inPieces = reopened (plugin.readInPieces, data, size, 1 + static_cast<int32> (size % 7));

    if (whole != inPieces)
    {
        std::fprintf (stderr, "the state read in short pieces saves differently from the state read whole\n");
        std::abort();
    }

    return 0;
}
