#pragma once

#include "HostServices.h"

#include "pluginterfaces/base/ibstream.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace vst3host
{

// A saved state handed over as host streams do, well and badly: in short pieces, with a size or
// without, failing part-way or reporting counts of bytes it cannot have read.
class HostStream : public HostObject<Steinberg::IBStream>
{
public:
    HostStream (std::vector<char> content, Steinberg::int32 piece) : bytes (std::move (content)), largestPiece (piece) {}

    // From this position on, a read answers kResultFalse.
    std::size_t failsAt = std::numeric_limits<std::size_t>::max();

    // Added to the count of bytes that a read handing some over reports.
    Steinberg::int32 countError = 0;

    std::size_t length() const { return bytes.size(); }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        if (position >= failsAt)
        {
            if (numBytesRead != nullptr)
                *numBytesRead = 0;

            return Steinberg::kResultFalse;
        }

        const auto piece = std::min ({ static_cast<std::size_t> (std::max (numBytes, 0)), static_cast<std::size_t> (largestPiece),
                                       bytes.size() - position, failsAt - position });
        std::copy_n (bytes.data() + position, piece, static_cast<char*> (buffer));
        position += piece;

        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<Steinberg::int32> (piece) + (piece > 0 ? countError : 0);

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void*, Steinberg::int32, Steinberg::int32*) override { return Steinberg::kResultFalse; }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        if (mode != kIBSeekSet || pos < 0 || pos > static_cast<Steinberg::int64> (bytes.size()))
            return Steinberg::kResultFalse;

        position = static_cast<std::size_t> (pos);

        if (result != nullptr)
            *result = pos;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = static_cast<Steinberg::int64> (position);

        return Steinberg::kResultOk;
    }

private:
    std::vector<char> bytes;
    Steinberg::int32 largestPiece;
    std::size_t position = 0;
};

// The SDK's interfaces have no virtual destructor by design: an object goes through release().
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The same stream, telling its size as most hosts' streams do.
class SizedHostStream : public HostStream, public Steinberg::ISizeableStream
{
public:
    using HostStream::HostStream;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID requested, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (requested, Steinberg::ISizeableStream::iid))
        {
            addRef();
            *obj = static_cast<Steinberg::ISizeableStream*> (this);
            return Steinberg::kResultOk;
        }

        return HostStream::queryInterface (requested, obj);
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return HostStream::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return HostStream::release(); }

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
    {
        size = static_cast<Steinberg::int64> (length());
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override { return Steinberg::kResultFalse; }
};

#pragma GCC diagnostic pop

} // namespace vst3host
