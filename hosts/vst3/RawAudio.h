/*
 * Reads and writes whole files of headerless floats in the machine's own byte order, throwing
 * std::runtime_error on failure.
 */
#pragma once

// Raw 32-bit float sample files, the form in which the hosts exchange audio with the tests.

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace vst3host
{

inline std::vector<float> readSamples (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);

    if (! file)
        throw std::runtime_error ("cannot read " + path);

    std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    std::vector<float> samples (bytes.size() / sizeof (float));
    // The division above rounds down, so 10 bytes give 2 samples and the last 2 bytes are dropped.
    // Copying avoids reading floats through a char buffer.
    std::memcpy (samples.data(), bytes.data(), samples.size() * sizeof (float));
    return samples;
}

inline void writeSamples (const std::string& path, const std::vector<float>& samples)
{
    std::ofstream file (path, std::ios::binary);
    file.write (reinterpret_cast<const char*> (samples.data()), static_cast<std::streamsize> (samples.size() * sizeof (float)));

    // A stream that failed to open stays failed through the write, so this one check reports
    // either failure.
    if (! file)
        throw std::runtime_error ("cannot write " + path);
}

} // namespace vst3host
