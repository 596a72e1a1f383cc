/*
 * Instantiates the live passes for AVX2 lanes as one compile-time kernel table.
 */
#include "engine/LivePasses.h"
#include "engine/simd/LanesAvx2.h"

namespace zadazor
{
const LiveKernels& liveKernelsAvx2() noexcept
{
    static constexpr LiveKernels kernels = liveKernelsOf<LanesAvx2>();
    return kernels;
}
} // namespace zadazor
