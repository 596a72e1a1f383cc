// Compares two raw 32-bit float files sample by sample:
//
//   zadazor-compare-audio <reference.f32> <other.f32>
//
// Prints the largest absolute difference, the largest distance in units in the last place and
// the number of samples that differ; fails unless the two are the same bit for bit (a NaN
// matches any NaN).

#include "RawAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Maps a float's bits onto a line on which neighbouring floats are neighbouring integers.
std::int64_t orderedBits (float value)
{
    std::int32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits < 0 ? std::int64_t { INT32_MIN } - bits : bits;
}

} // namespace

int main (int argc, char** argv)
{
    try
    {
        if (argc != 3)
            throw std::invalid_argument ("usage: zadazor-compare-audio <reference.f32> <other.f32>");

        const auto reference = vst3host::readSamples (argv[1]);
        const auto other = vst3host::readSamples (argv[2]);

        if (reference.size() != other.size())
        {
            std::printf ("lengths differ: %zu and %zu samples\n", reference.size(), other.size());
            return 1;
        }

        double largestDifference = 0.0, peak = 0.0;
        std::int64_t largestUlps = 0;
        std::size_t differing = 0, nanMismatches = 0;

        for (std::size_t i = 0; i < reference.size(); ++i)
        {
            const auto a = reference[i], b = other[i];

            if (std::isnan (a) || std::isnan (b))
            {
                nanMismatches += std::isnan (a) != std::isnan (b) ? 1u : 0u;
                continue;
            }

            peak = std::max (peak, std::fabs (static_cast<double> (a)));

            if (std::memcmp (&a, &b, sizeof (float)) != 0)
            {
                ++differing;
                largestDifference = std::max (largestDifference, std::fabs (static_cast<double> (a) - static_cast<double> (b)));
                largestUlps = std::max<std::int64_t> (largestUlps, std::llabs (orderedBits (a) - orderedBits (b)));
            }
        }

        std::printf ("%zu samples, peak %.9g, %zu differ, largest difference %.9g (%lld ulp)%s\n",
                     reference.size(), peak, differing, largestDifference, static_cast<long long> (largestUlps),
                     nanMismatches > 0 ? ", NaN in only one file" : "");

        return differing == 0 && nanMismatches == 0 ? 0 : 1;
    }
    catch (const std::exception& error)
    {
        std::fprintf (stderr, "zadazor-compare-audio: %s\n", error.what());
        return 2;
    }
}
