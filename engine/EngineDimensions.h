#pragma once

#include <complex>

namespace zadazor
{
/** The sizes every part of the engine is built around, and the spectrum types they pass
    between them. Stored spectra are half spectra of numBins bins in centred form: bin k
    holds (-1)^k times the transform of the windowed frame, channel 0 first. */
inline constexpr int numChannels = 2;
inline constexpr int frameSize = 2048;
inline constexpr int hopSize = 256;
inline constexpr int numBins = frameSize / 2 + 1;
inline constexpr int nyquistBin = numBins - 1;
inline constexpr int numBands = 110;

/** 2 pi as the nearest float; used for the window, twiddles and phase wrapping. */
inline constexpr float twoPi = 6.2831855f;
/** 2^-11, i.e. 1 / frameSize, exact. */
inline constexpr float inverseFrameSize = 0.00048828125f;

using Complex = std::complex<float>;
using HalfSpectrum = Complex[numBins];
using StereoSpectrum = Complex[numChannels][numBins];

/** The (re, im) floats of consecutive bins, the form the vector kernels take them in. */
inline float* interleaved (Complex* bins) noexcept
{
    return reinterpret_cast<float*> (bins);
}

inline const float* interleaved (const Complex* bins) noexcept
{
    return reinterpret_cast<const float*> (bins);
}

/** Power of one bin, re^2 + im^2 in single precision. */
inline float binPower (Complex v) noexcept
{
    return v.real() * v.real() + v.imag() * v.imag();
}
} // namespace zadazor
