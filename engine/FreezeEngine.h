#pragma once
// Placeholder until the engine lands.
#include <atomic>
#include <cstdint>

enum EngineStatus : std::int32_t { Ready = 0, WaitingForFrame = 1, Holding = 2, Releasing = 3 };

class FreezeEngine
{
public:
    static constexpr int numChannels = 2, frameSize = 2048, hopSize = 256, numBins = 1025, numBands = 110;
    FreezeEngine() = default;
    void reset (double, float, float, float) {}
    void processBlock (float*, float*, int, float, float, float, float) {}
    std::atomic<float> liveLevels[numBands] {};
    std::atomic<float> heldLevels[numBands] {};
    std::atomic<std::int32_t> status { Ready };
    float mixCoeff = 0, hopCoeff = 0, heldStep = 0.1f, shiftCurrent = 0, blurCurrent = 0, mixCurrent = 0;
    std::int32_t writePos = 0, filled = 0;
};
