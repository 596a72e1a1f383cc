#pragma once

#include <complex>

/** Power of one bin, re^2 + im^2 in single precision; shared by the engine's sources only. */
namespace zadazor::engine_detail
{
inline float binPower (std::complex<float> v)
{
    return v.real() * v.real() + v.imag() * v.imag();
}
} // namespace zadazor::engine_detail
