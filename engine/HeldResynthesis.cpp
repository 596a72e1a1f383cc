/** Per-hop resynthesis of the captured frame: phase advance, blur and transposition. */

#include "engine/FreezeEngine.h"

#include <algorithm>
#include <cmath>

void FreezeEngine::resynthesiseHeld (float ratio, bool justCaptured)
{
    // Phases advance by ratio times the measured step, which keeps them consistent with
    // the transposition below; the remainder keeps them bounded however long we hold.
    for (int k = 0; k < numBins; ++k)
    {
        float theta = heldPhase[k];

        if (! justCaptured)
        {
            theta = std::remainder (ratio * heldPhaseStep[k] + heldPhase[k], twoPi);
            heldPhase[k] = theta;
        }

        heldRotor[k] = { std::cos (theta), std::sin (theta) };
    }

    // Transposition spreads or squeezes the bins; this gain keeps the power constant.
    const float gain = 1.0f / std::sqrt (ratio);
    const bool blurHeld = blurCurrent >= blurThreshold;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        fillPowerPrefix (capturedSpectrum[ch]);

        heldSource[0] = { 0.0f, 0.0f };
        heldSource[nyquistBin] = { 0.0f, 0.0f };

        if (blurHeld)
            blurBins (capturedSpectrum[ch], heldSource, 1, nyquistBin, blurCurrent);
        else
            std::copy (capturedSpectrum[ch] + 1, capturedSpectrum[ch] + nyquistBin, heldSource + 1);

        for (int k = 1; k < nyquistBin; ++k)
        {
            const Complex v = heldSource[k];
            const Complex rot = heldRotor[k];
            heldSource[k] = { v.real() * rot.real() - v.imag() * rot.imag(),
                              v.real() * rot.imag() + v.imag() * rot.real() };
        }

        Complex* const target = heldSpectrum[ch];
        target[0] = { 0.0f, 0.0f };
        target[nyquistBin] = { 0.0f, 0.0f };

        for (int k = 1; k < nyquistBin; ++k)
        {
            // Source positions at or beyond the Nyquist bin read nothing; testing s rather
            // than its integer part also keeps a non-finite position from being converted.
            const float s = static_cast<float> (k) / ratio;

            if (! (s < static_cast<float> (nyquistBin)))
            {
                target[k] = { 0.0f, 0.0f };
                continue;
            }

            const int i = static_cast<int> (s);

            const float f = s - static_cast<float> (i);
            const Complex lower = heldSource[i];
            const Complex upper = heldSource[i + 1];
            target[k] = { ((upper.real() - lower.real()) * f + lower.real()) * gain,
                          ((upper.imag() - lower.imag()) * f + lower.imag()) * gain };
        }
    }
}
