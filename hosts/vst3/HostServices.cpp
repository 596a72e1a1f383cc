/*
 * Implements the objects a plug-in calls back into, and the UTF-16 to UTF-8 conversion its titles
 * need. A ParameterChanges holds one queue per parameter ID, and a queue holds pairs of sample
 * offset and value. The filling side calls addParameterData and then addPoint on the queue it
 * returns; the reading side walks both by index.
 */
#include "HostServices.h"

#include <cstring>

namespace vst3host
{

using namespace Steinberg;

std::string toUtf8 (const Vst::TChar* text)
{
    std::string result;

    for (; *text != 0; ++text)
    {
        char32_t codePoint = static_cast<char16_t> (*text);

        // Looking at text[1] stays inside the string, because the current unit is not the
        // terminator. A pair takes two units, hence the extra step forward.
        if (codePoint >= 0xd800 && codePoint < 0xdc00 && text[1] >= 0xdc00 && text[1] < 0xe000)
        {
            // Each half carries ten bits: 0xd83d 0xde00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600,
            // which the last branch below writes as f0 9f 98 80.
            codePoint = 0x10000 + ((codePoint - 0xd800) << 10) + (static_cast<char16_t> (text[1]) - 0xdc00u);
            ++text;
        }

        if (codePoint < 0x80)
        {
            result += static_cast<char> (codePoint);
        }
        else if (codePoint < 0x800)
        {
            result += static_cast<char> (0xc0 | (codePoint >> 6));
            result += static_cast<char> (0x80 | (codePoint & 0x3f));
        }
        else if (codePoint < 0x10000)
        {
            result += static_cast<char> (0xe0 | (codePoint >> 12));
            result += static_cast<char> (0x80 | ((codePoint >> 6) & 0x3f));
            result += static_cast<char> (0x80 | (codePoint & 0x3f));
        }
        else
        {
            result += static_cast<char> (0xf0 | (codePoint >> 18));
            result += static_cast<char> (0x80 | ((codePoint >> 12) & 0x3f));
            result += static_cast<char> (0x80 | ((codePoint >> 6) & 0x3f));
            result += static_cast<char> (0x80 | (codePoint & 0x3f));
        }
    }

    return result;
}

//==============================================================================
tresult PLUGIN_API HostApplication::getName (Vst::String128 name)
{
    static constexpr char hostName[] = "Zadazor VST3 test host";
    static_assert (sizeof (hostName) <= sizeof (Vst::String128) / sizeof (Vst::TChar));

    // sizeof counts the terminating zero, so the loop copies it too and the name needs no separate
    // terminator.
    for (std::size_t i = 0; i < sizeof (hostName); ++i)
        name[i] = static_cast<Vst::TChar> (hostName[i]);

    return kResultOk;
}

// The host offers no messages or attribute lists: the plug-in's component and controller are
// connected to each other directly.
tresult PLUGIN_API HostApplication::createInstance (TUID, TUID, void** obj)
{
    *obj = nullptr;
    return kNoInterface;
}

//==============================================================================
tresult PLUGIN_API ParameterValueQueue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return kInvalidArgument;

    sampleOffset = points[static_cast<std::size_t> (index)].first;
    value = points[static_cast<std::size_t> (index)].second;
    return kResultOk;
}

tresult PLUGIN_API ParameterValueQueue::addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index)
{
    // The count before the append is the new point's index. Points stay in the order of the calls;
    // they are neither sorted by offset nor merged.
    index = getPointCount();
    points.emplace_back (sampleOffset, value);
    return kResultOk;
}

//==============================================================================
ParameterChanges::~ParameterChanges()
{
    clear();
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
{
    if (index < 0 || index >= getParameterCount())
        return nullptr;

    return queues[static_cast<std::size_t> (index)];
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
{
    // A parameter that already has a queue gets the same one back, so a repeated ID adds points
    // instead of a second queue.
    for (std::size_t i = 0; i < queues.size(); ++i)
    {
        if (queues[i]->getParameterId() == id)
        {
            index = static_cast<int32> (i);
            return queues[i];
        }
    }

    index = getParameterCount();
    // The queue is born with one reference, which this list owns. The caller gets a borrowed
    // pointer, good until clear() unless it takes a reference of its own.
    queues.push_back (new ParameterValueQueue (id));
    return queues.back();
}

void ParameterChanges::clear()
{
    // Released rather than deleted, so a queue someone else still references outlives the list.
    for (auto* queue : queues)
        queue->release();

    queues.clear();
}

} // namespace vst3host
