/*
 * Checks the editor's picture against exact coordinates and colours. Tests put the engine into a
 * status with chosen levels, render the editor offscreen, and then probe single pixels or compare
 * whole areas with a reference. The expected numbers share one geometry: the plot covers columns
 * 44 to 575 and rows 118 to 231, and a level is drawn at y = 231 - 112 * level. Moving the plot or
 * changing that scale therefore affects most of the trace and grid expectations together.
 */
#include "EditorFixture.h"

#include "editor/Fonts.h"
#include "plugin/ParameterIds.h"

#include <cmath>
#include <set>
#include <vector>

namespace
{
using namespace Palette;
using zadazor::EngineStatus;

// Ink at 0.13 becomes an alpha of 33/255, which over the background (16, 25, 35) gives about (44,
// 53, 61).
const juce::Colour grid = blend (background, ink.withAlpha (0.13f));
const juce::Colour heldFill = blend (background, mint.withAlpha (0.2f));

class EditorPaint : public EditorTest
{
protected:
    // Levels are drawn as they stand at this moment: publish has stored them before the snapshot
    // is taken, so no timer tick is needed.
    juce::Image renderWith (const Published& values)
    {
        publish (*processor, values);
        return editor.render();
    }
};

TEST_F (EditorPaint, IsAFixedWindowWithItsControlsInPlace)
{
    EXPECT_EQ (editor->getWidth(), 620);
    EXPECT_EQ (editor->getHeight(), 414);
    EXPECT_FALSE (editor->isResizable());

    EXPECT_EQ (editor.control<juce::Button> ("Freeze").getBounds(), juce::Rectangle<int> (438, 24, 154, 44));

    const char* names[] = { "Shift", "Blur", "Mix" };

    for (int i = 0; i < 3; ++i)
    {
        // The knobs are 118 wide with gaps of 68, hence the step of 186: they start at x = 65, 251
        // and 437.
        auto& slider = editor.control<juce::Slider> (names[i]);
        EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (65 + 186 * i, 305, 118, 81)) << names[i];
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_EQ (slider.getTextBoxWidth(), 82);
        EXPECT_EQ (slider.getTextBoxHeight(), 20);
        EXPECT_TRUE (slider.isTextBoxEditable());
    }
}

// A window repaints only what changed: the timer's spectrum panel, or a control that moved. It
// paints the area into an image of the area's size, clipped to it. Each such repaint must leave
// on screen exactly what a full paint draws there, or the picture would depend on which repaint
// came last.
TEST_F (EditorPaint, ARepaintOfOneAreaDrawsThereWhatAFullPaintDraws)
{
    publishPlausibleSpectrum (*processor);
    // Publishing put the switch back to its earlier position. Turning it on here makes the button
    // paint its on state, while the engine stays in Holding because no further block is processed.
    setPlainValue (*processor, ParameterIds::freeze, 1.0f);
    const auto full = editor.render();

    // The spectrum panel is listed by hand because the loop below collects only child components,
    // and the editor paints the panel itself.
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> areas { { "spectrum panel", { 28, 86, 564, 176 } } };

    for (auto* child : editor->getChildren())
        areas.emplace_back (child->getName(), child->getBounds());

    for (const auto& [name, area] : areas)
    {
        juce::Image repainted (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        {
            // The negative origin moves the area's top left corner to the image's (0, 0): the
            // spectrum panel is drawn shifted by (-28, -86). The clip is given in the image's
            // coordinates, so it starts at zero. The enclosing scope ends the context before the
            // pixels are read.
            const auto context = editor->getLookAndFeel().createGraphicsContext (
                repainted, -area.getPosition(), juce::RectangleList<int> (area.withZeroOrigin()));
            juce::Graphics g (*context);
            editor->paintEntireComponent (g, true);
        }

        EXPECT_TRUE (sameRegion (repainted, full.getClippedImage (area), area.withZeroOrigin())) << name;
    }
}

TEST_F (EditorPaint, PaintsTheBackgroundBothPanelsAndThePlottingArea)
{
    const auto image = renderWith ({});

    struct Spot
    {
        int x, y;
        juce::Colour colour;
        const char* where;
        int tolerance = 0;
    };
    // Many spots come in pairs on either side of an edge, so a shift by one pixel fails: column 43
    // is panel and 44 is plot, 575 is plot and 576 is panel. The knob's text box is 82 wide,
    // centred in 118, so its outline starts at x = 65 + 18 = 83.
    const Spot spots[] = {
        { 2, 2, background, "window corner" },
        { 610, 405, background, "window corner" },
        { 300, 268, background, "between the panels" },
        { 28, 86, background, "outside the upper panel's rounded corner" },
        { 591, 261, background, "outside the upper panel's rounded corner" },
        { 28, 274, background, "outside the lower panel's rounded corner" },
        { 591, 397, background, "outside the lower panel's rounded corner" },
        { 28, 96, panel, "upper panel's left edge" },
        { 591, 251, panel, "upper panel's right edge" },
        { 36, 200, panel, "upper panel left of the plot" },
        { 300, 256, panel, "upper panel below the plot" },
        { 40, 350, panel, "lower panel" },
        { 300, 395, panel, "lower panel" },
        { 44, 118, background, "plot's top left" },
        { 575, 118, background, "plot's top right" },
        { 60, 130, background, "plot" },
        { 43, 130, panel, "left of the plot" },
        { 576, 130, panel, "right of the plot" },
        { 100, 117, panel, "above the plot" },
        { 100, 232, panel, "below the plot" },
        { 87, 376, background, "a knob's text box" },
        { 83, 376, blend (background, mint.withAlpha (0.2f)), "a knob's text box outline", blendTolerance },
    };

    for (const auto& spot : spots)
        EXPECT_TRUE (pixelIs (image, spot.x, spot.y, spot.colour, spot.tolerance))
            << spot.where;
}

TEST_F (EditorPaint, DrawsAFourByFourGridOfFaintInk)
{
    const auto image = renderWith ({});

    // The rows are 28 apart, counted from the plot's top at 118, and the columns below are 133
    // apart, counted from its left edge at 44. Three lines each way make four cells. The sampled
    // points stay clear of the crossings, and of rows 230 and 231, where the silent live trace
    // runs.
    for (const auto y : { 146, 174, 202 })
    {
        for (const auto x : { 44, 100, 250, 575 })
            EXPECT_TRUE (pixelIs (image, x, y, grid, blendTolerance)) << "horizontal line at y " << y;

        EXPECT_TRUE (pixelIs (image, 100, y - 1, background));
        EXPECT_TRUE (pixelIs (image, 100, y + 1, background));
        EXPECT_TRUE (pixelIs (image, 43, y, panel));
        EXPECT_TRUE (pixelIs (image, 576, y, panel));
    }

    for (const auto x : { 177, 310, 443 })
    {
        for (const auto y : { 118, 130, 190, 225 })
            EXPECT_TRUE (pixelIs (image, x, y, grid, blendTolerance)) << "vertical line at x " << x;

        EXPECT_TRUE (pixelIs (image, x - 1, 130, background));
        EXPECT_TRUE (pixelIs (image, x + 1, 130, background));
        EXPECT_TRUE (pixelIs (image, x, 117, panel));
        EXPECT_TRUE (pixelIs (image, x, 232, panel));
    }
}

TEST_F (EditorPaint, DrawsAFlatLiveTraceOnePixelInsideThePlotForSilenceAndForFullLevel)
{
    struct Case
    {
        float level;
        int lineY, outsideY;
        juce::Colour outside;
    };
    // Level 0 centres the line on y = 231, so it covers rows 230 and 231; level 1 centres it on y
    // = 119, covering rows 118 and 119. In both cases lineY is the lower of the two rows, and
    // outsideY lies beyond the plot.
    const Case cases[] = { { 0.0f, 231, 232, panel }, { 1.0f, 119, 117, panel } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        const auto image = renderWith ({ EngineStatus::Ready, c.level, 0.0f });
        // The colour is taken from the image so that flatness can be checked without tolerance,
        // even where the absolute colour may be a step or two off.
        const auto lineColour = pixelAt (image, 60, c.lineY);

        // A 1.5-wide line centred on the boundary between two rows covers three quarters of each.
        EXPECT_TRUE (pixelIs (image, 60, c.lineY, background.interpolatedWith (ice, 0.75f), partialCoverageTolerance));

        for (const auto x : { 45, 60, 250, 400, 574 })
        {
            EXPECT_TRUE (pixelIs (image, x, c.lineY, lineColour)) << "the line is flat";
            EXPECT_TRUE (pixelIs (image, x, c.lineY - 1, lineColour)) << "the line is flat";
        }

        for (const auto x : { 44, 575 })
        {
            EXPECT_TRUE (pixelIs (image, x, c.lineY, lineColour, partialCoverageTolerance)) << "the line reaches the edge";
            EXPECT_TRUE (pixelIs (image, x, c.lineY - 1, lineColour, partialCoverageTolerance)) << "the line reaches the edge";
        }

        for (const auto x : { 44, 300, 575 })
            EXPECT_TRUE (pixelIs (image, x, c.outsideY, c.outside));

        // This is the first row inside the plot that the line leaves untouched: 229 for silence
        // and 120 for full level.
        const auto innerY = c.level <= 0.0f ? c.lineY - 2 : c.lineY + 1;
        EXPECT_TRUE (pixelIs (image, 60, innerY, background));
        EXPECT_TRUE (pixelIs (image, 43, c.lineY, panel)) << "the trace starts at the plot's left edge";
        EXPECT_TRUE (pixelIs (image, 576, c.lineY, panel)) << "the trace ends at the plot's right edge";
    }
}

TEST_F (EditorPaint, PlacesEachBandAtItsOwnStepAcrossThePlot)
{
    // The 110 bands span the plot from edge to edge with 109 steps of about 4.88 pixels, so band 0
    // lies at x = 44 and band 109 at x = 576.
    constexpr float step = 532.0f / 109.0f;
    // Row 188 lies between the grid rows 174 and 202 and well above the silent baseline, so apart
    // from the vertical grid lines only the spike can colour it.
    constexpr int row = 188;

    for (const auto band : { 0, 30, 71, 109 })
    {
        SCOPED_TRACE (band);
        // Every band is set back to silence first, or the spike of the previous round would still
        // be drawn.
        publish (*processor, {});
        publishedLevels (*processor).store (band, 1.0f, 0.0f);
        const auto image = editor.render();

        std::set<int> touched;

        // The three skipped columns are the vertical grid lines, which differ from the background
        // without any spike.
        for (int x = 44; x < 576; ++x)
            if (x != 177 && x != 310 && x != 443 && pixelAt (image, x, row) != background)
                touched.insert (x);

        // The spike rises from the band before and falls to the band after.
        const auto centre = 44.0f + (float) band * step;
        ASSERT_FALSE (touched.empty());
        // For band 30 the centre is at about 190.4, so the touched columns must lie between 185
        // and 196.
        EXPECT_GE ((float) *touched.begin(), std::floor (centre - step));
        EXPECT_LE ((float) *touched.rbegin(), std::ceil (centre + step));

        // The first band has no neighbour on its left and the last none on its right, so each is
        // checked on one side only. The 1 added below turns a column's index into its right edge.
        if (band > 0)
        {
            EXPECT_LT ((float) *touched.begin(), centre);
        }

        if (band < 109)
        {
            EXPECT_GT ((float) *touched.rbegin() + 1.0f, centre);
        }
    }
}

TEST_F (EditorPaint, NamesTheEngineStatusAndFillsTheHeldTraceFromHoldingOn)
{
    struct Case
    {
        EngineStatus status;
        const char* text;
        bool held;
    };
    // All four cases publish the same held level, so a missing trace in the first two comes from
    // the status and not from the level.
    const Case cases[] = {
        { EngineStatus::Ready, "HOLD READY", false },
        { EngineStatus::WaitingForFrame, "WAITING FOR FRAME", false },
        { EngineStatus::Holding, "HELD SPECTRUM", true },
        { EngineStatus::Releasing, "RELEASING", true },
    };

    const juce::Rectangle<int> statusBox (375, 93, 201, 19);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);

        // Held level 0.5 puts the held line on y = 175, over the grid line at y = 174.
        const auto image = renderWith ({ c.status, 0.0f, 0.5f });

        // The reference is the rendered image with just this box repainted, so a mismatch concerns
        // the text, its font or its place.
        const auto expected = withText (image, statusBox, panel, c.text, editorFont (12.0f, juce::Font::bold),
                                        mint, juce::Justification::centredRight);
        EXPECT_TRUE (sameRegion (image, expected, statusBox));

        if (c.held)
        {
            EXPECT_TRUE (pixelIs (image, 100, 174, mint));
            EXPECT_TRUE (pixelIs (image, 100, 175, mint));
            EXPECT_TRUE (pixelIs (image, 100, 190, heldFill, blendTolerance));
            EXPECT_TRUE (pixelIs (image, 500, 215, heldFill, blendTolerance));
        }
        else
        {
            EXPECT_TRUE (pixelIs (image, 100, 174, grid, blendTolerance));
            EXPECT_TRUE (pixelIs (image, 100, 175, background));
            EXPECT_TRUE (pixelIs (image, 100, 190, background));
            EXPECT_TRUE (pixelIs (image, 500, 215, background));
        }

        EXPECT_TRUE (pixelIs (image, 100, 172, background)) << "nothing is filled above the held line";
    }
}

TEST_F (EditorPaint, FillsHeldSilenceOnlyDownToThePlotsBottomEdge)
{
    // A full live level moves the live line to the top of the plot, leaving the held line alone on
    // the bottom rows.
    const auto image = renderWith ({ EngineStatus::Holding, 1.0f, 0.0f });

    // The 2-wide held line covers rows 230 and 231 fully; the fill closes along y = 232.
    EXPECT_TRUE (pixelIs (image, 100, 230, mint));
    EXPECT_TRUE (pixelIs (image, 100, 231, mint));
    EXPECT_TRUE (pixelIs (image, 100, 229, background));
    EXPECT_TRUE (pixelIs (image, 100, 232, panel));
}

TEST_F (EditorPaint, DrawsTheLiveTraceOverTheHeldOne)
{
    const auto image = renderWith ({ EngineStatus::Holding, 0.5f, 0.5f });

    // Rows 174 and 175 are mint from the held line, then three quarters covered by the live one.
    const auto expected = mint.interpolatedWith (ice, 0.75f);
    EXPECT_TRUE (pixelIs (image, 100, 174, expected, partialCoverageTolerance));
    EXPECT_TRUE (pixelIs (image, 100, 175, expected, partialCoverageTolerance));
}

TEST_F (EditorPaint, WritesEveryTextInItsBoxFontColourAndAlignment)
{
    struct Text
    {
        const char* text;
        juce::Rectangle<int> box;
        float height;
        int style;
        // The second colour must be that of the surface below the text, because withText fills the
        // box with it before writing.
        juce::Colour colour, underneath;
        juce::Justification justification;
    };
    const auto bold = juce::Font::bold;
    const auto left = juce::Justification::centredLeft;
    const Text texts[] = {
        { "Zadazor Keep 7a1e93b2", { 28, 14, 390, 38 }, 30.0f, bold, ink, background, left },
        { "STEREO SPECTRAL FREEZE", { 30, 54, 330, 16 }, 12.0f, bold, mint, background, left },
        { "LIVE INPUT", { 44, 93, 92, 19 }, 12.0f, bold, ice, panel, left },
        { "HOLD READY", { 375, 93, 201, 19 }, 12.0f, bold, mint, panel, juce::Justification::centredRight },
        { "LOW", { 44, 235, 70, 17 }, 11.0f, juce::Font::plain, ink, panel, left },
        { "HIGH", { 506, 235, 70, 17 }, 11.0f, juce::Font::plain, ink, panel, juce::Justification::centredRight },
        { "SHIFT", { 65, 281, 118, 22 }, 14.0f, bold, ink, panel, juce::Justification::centred },
        { "BLUR", { 251, 281, 118, 22 }, 14.0f, bold, ink, panel, juce::Justification::centred },
        { "MIX", { 437, 281, 118, 22 }, 14.0f, bold, ink, panel, juce::Justification::centred },
    };

    const auto image = renderWith ({});

    for (const auto& t : texts)
    {
        const auto expected = withText (image, t.box, t.underneath, t.text, editorFont (t.height, t.style),
                                        t.colour, t.justification);
        EXPECT_TRUE (sameRegion (image, expected, t.box)) << t.text;
        // The same box without text guards the check above: if the text left no visible mark,
        // image and reference would agree on an empty box and prove nothing.
        const auto blank = withText (image, t.box, t.underneath, {}, editorFont (t.height, t.style), t.colour,
                                     t.justification);
        EXPECT_FALSE (sameRegion (image, blank, t.box)) << t.text << " is drawn at all";
    }
}
} // namespace
