#include "editor/SpectrumView.h"

#include "editor/EditorLayout.h"
#include "editor/EditorLook.h"
#include "editor/Fonts.h"

#include <array>

namespace editor
{
namespace
{
using zadazor::EngineStatus;
using Levels = std::array<float, zadazor::numBands>;

// The audio thread rewrites the levels while the editor paints; every band is its own atomic
// value, so one paint may mix bands of two neighbouring hops, which nobody can see.
Levels loadLevels (const zadazor::DisplayLevels& published, float (zadazor::DisplayLevels::*level) (int) const noexcept)
{
    Levels levels;

    for (size_t band = 0; band < levels.size(); ++band)
        levels[band] = (published.*level) ((int) band);

    return levels;
}

bool showsHeldTrace (EngineStatus status)
{
    return status == EngineStatus::Holding || status == EngineStatus::Releasing;
}

// Level 0 sits one pixel above the bottom of the area and level 1 one pixel below its top, so
// neither end of the range disappears under the area's edge.
void drawSpectrumTrace (juce::Graphics& g, juce::Rectangle<float> area, const float* levels,
                        juce::Colour colour, bool filled)
{
    constexpr int lastBand = zadazor::numBands - 1;
    const auto left = area.getX();
    const auto width = area.getWidth();
    const auto height = area.getHeight();
    const auto bottom = area.getBottom();

    juce::Path trace;

    for (int band = 0; band <= lastBand; ++band)
    {
        const auto x = left + ((float) band * width) / (float) lastBand;
        const auto y = (bottom - 1.0f) - (height - 2.0f) * levels[band];

        if (band == 0)
            trace.startNewSubPath (x, y);
        else
            trace.lineTo (x, y);
    }

    if (filled)
    {
        auto fill = trace;
        fill.lineTo (left + width, bottom);
        fill.lineTo (left, bottom);
        fill.closeSubPath();
        g.setColour (colour.withAlpha (0.2f));
        g.fillPath (fill);
    }

    g.setColour (colour);
    g.strokePath (trace, juce::PathStrokeType (filled ? 2.0f : 1.5f));
}

// The engine's status as the panel names it.
const char* statusText (EngineStatus status)
{
    switch (status)
    {
        case EngineStatus::WaitingForFrame: return "WAITING FOR FRAME";
        case EngineStatus::Holding:         return "HELD SPECTRUM";
        case EngineStatus::Releasing:       return "RELEASING";
        case EngineStatus::Ready:           break;
    }

    return "HOLD READY";
}
} // namespace

void paintSpectrum (juce::Graphics& g, EngineStatus status, const zadazor::DisplayLevels& levels)
{
    constexpr auto ellipsis = true;

    g.setFont (editorFont (12.0f, juce::Font::bold));
    g.setColour (ice);
    g.drawText ("LIVE INPUT", layout::liveLabel, juce::Justification::centredLeft, ellipsis);

    g.setColour (mint);
    g.drawText (statusText (status), layout::statusLabel, juce::Justification::centredRight, ellipsis);

    const auto& area = layout::spectrumArea;
    g.setColour (background);
    g.fillRect (area);

    g.setColour (ink.withAlpha (0.13f));

    for (int k = 0; k < layout::gridLines; ++k)
    {
        g.drawHorizontalLine (layout::firstGridRow + layout::gridRowSpacing * k, area.getX(), area.getRight());
        g.drawVerticalLine (layout::firstGridColumn + layout::gridColumnSpacing * k, area.getY(), area.getBottom());
    }

    if (showsHeldTrace (status))
        drawSpectrumTrace (g, area, loadLevels (levels, &zadazor::DisplayLevels::heldLevel).data(), mint, true);

    drawSpectrumTrace (g, area, loadLevels (levels, &zadazor::DisplayLevels::liveLevel).data(), ice, false);

    g.setColour (ink);
    g.setFont (editorFont (11.0f, juce::Font::plain));
    g.drawText ("LOW", layout::lowLabel, juce::Justification::centredLeft, ellipsis);
    g.drawText ("HIGH", layout::highLabel, juce::Justification::centredRight, ellipsis);
}
} // namespace editor
