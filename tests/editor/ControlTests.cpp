/*
 * Tests how the editor's controls look and how they stay in step with the parameters. The knob
 * tests call the look-and-feel's rotary drawing directly on a plain canvas and probe chosen
 * pixels; the button tests take snapshots of the real Freeze button; the last group changes values
 * from the host's side and from the control's side and checks the other end. Changes that arrive
 * through the message loop are awaited with dispatchUntil(), while those made synchronously are
 * checked at once.
 */
#include "EditorFixture.h"

#include "editor/Fonts.h"
#include "plugin/ParameterIds.h"

#include <cmath>

namespace
{
using namespace Palette;

// The expected track colour is ink at 19% opacity over the panel, worked out once so that pixels
// can be compared with it.
const juce::Colour track = blend (panel, ink.withAlpha (0.19f));

// The knobs sit on the lower panel; drawing them on it shows what a user sees.
juce::Image panelImage (int width, int height)
{
    // The image is created without clearing, since the next line fills every pixel.
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), panel);
    return image;
}

struct KnobDrawing : public EditorTest
{
    // Passes the position, from 0 to 1, straight to the drawing call, so a test can show any
    // position without moving the slider or its parameter. The area can be smaller than the canvas
    // and offset in it, which lets a test see drawing outside the area.
    juce::Image drawKnob (juce::Rectangle<int> area, float sliderPos, juce::Rectangle<int> canvas = { 118, 61 })
    {
        auto image = panelImage (canvas.getWidth(), canvas.getHeight());
        juce::Graphics g (image);
        const auto rotary = slider.getRotaryParameters();
        slider.getLookAndFeel().drawRotarySlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                                  sliderPos, rotary.startAngleRadians, rotary.endAngleRadians,
                                                  slider);
        return image;
    }

    juce::Slider& slider = editor.control<juce::Slider> ("Shift");
};

// A 118 x 61 rotary area, as in the editor: centre (59, 30.5), track radius 24.5, knob radius
// 19.5. Each spot below is a pixel that its stroke or disc covers completely.
TEST_F (KnobDrawing, DrawsTheValueArcAndPointerForThePosition)
{
    struct Case
    {
        float position;
        bool arcAtNine, arcAtTwelve, arcAtThree;
        juce::Point<int> pointer, notPointer;
    };
    // The pointer spots lie around the centre (59, 30.5): lower left at the start, left and
    // slightly up at a quarter, straight up at half and lower right at the end. Each case also
    // names a spot where the pointer must not be, so a body painted in the pointer's colour would
    // fail.
    const juce::Point<int> lowerLeft { 53, 38 }, lowerRight { 64, 38 }, up { 58, 20 };
    const Case cases[] = {
        { 0.0f, false, false, false, lowerLeft, lowerRight },
        { 0.25f, true, false, false, { 49, 27 }, up },
        { 0.5f, true, true, false, up, lowerRight },
        { 1.0f, true, true, true, lowerRight, lowerLeft },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        const auto image = drawKnob ({ 0, 0, 118, 61 }, c.position);

        // The 9 and 3 o'clock pixels have their centres at x = 34.5 and 83.5, exactly one track
        // radius of 24.5 from the centre at 59.
        EXPECT_TRUE (pixelIs (image, 34, 30, c.arcAtNine ? mint : track, blendTolerance)) << "9 o'clock";
        // This pixel is just left of the centre line, so an arc that ends at 12 o'clock, as at
        // position 0.5, already covers it.
        EXPECT_TRUE (pixelIs (image, 57, 5, c.arcAtTwelve ? mint : track, blendTolerance)) << "12 o'clock";
        EXPECT_TRUE (pixelIs (image, 83, 30, c.arcAtThree ? mint : track, blendTolerance)) << "3 o'clock";

        EXPECT_TRUE (pixelIs (image, 59, 55, panel)) << "the track is open at the bottom";
        // The pixel's centre is 13.5 left of and 20 below the knob's centre, about 24.1 away and
        // so on the track's ring, where the rounded end has to leave some colour.
        EXPECT_FALSE (pixelIs (image, 45, 50, panel)) << "the track's start is rounded off";
        EXPECT_FALSE (pixelIs (image, 72, 50, panel)) << "the track's end is rounded off";
        // This pixel's centre is 21 below the knob's centre, past the knob's edge at 19.5 but
        // short of the track's inner edge at 23.25, so neither of them colours it.
        EXPECT_TRUE (pixelIs (image, 59, 51, background)) << "the shadow shows below the knob";
        EXPECT_TRUE (pixelIs (image, c.pointer.x, c.pointer.y, background)) << "pointer";
        EXPECT_FALSE (pixelIs (image, c.notPointer.x, c.notPointer.y, background)) << "the body, not the pointer";
    }
}

TEST_F (KnobDrawing, ShadesTheBodyFromLightAtTheTopToDarkAtTheBottom)
{
    const auto image = drawKnob ({ 0, 0, 118, 61 }, 0.0f);
    const juce::Colour top { 0xffacddc7 }, bottom { 0xff719b87 };
    const auto knobTop = 30.5f - 19.5f;

    // Gradients are drawn from a table of steps, not computed for each pixel.
    constexpr int gradientTolerance = 2;

    for (const auto y : { 14, 30, 45 })
    {
        // Takes the colour at the pixel's centre, as a share of the knob's 39-pixel height. The
        // knob starts at y = 11, so row 14 gives 3.5 / 39 or about 0.09, row 30 gives 0.5 and row
        // 45 about 0.88.
        const auto proportion = ((float) y + 0.5f - knobTop) / 39.0f;
        EXPECT_TRUE (pixelIs (image, 50, y, top.interpolatedWith (bottom, proportion), gradientTolerance)) << y;
    }
}

TEST_F (KnobDrawing, DrawsNothingWhenTheTrackRadiusWouldBeBelowFive)
{
    struct Case
    {
        int width, height;
        bool drawn;
    };
    // The radius is half the shorter side less 6, which fits 61 giving 24.5. A side of 22 gives
    // exactly 5 and is drawn; 21 gives 4.5 and is not, however long the other side is.
    const Case cases[] = {
        { 21, 21, false },
        { 22, 22, true },
        { 200, 21, false },
        { 21, 200, false },
        { 200, 22, true },
        { 0, 0, false },
    };

    const juce::Rectangle<int> canvas { 220, 220 };
    const auto untouched = panelImage (canvas.getWidth(), canvas.getHeight());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        const auto image = drawKnob ({ 5, 5, c.width, c.height }, 1.0f, canvas);
        // An image equal to the untouched panel means that nothing was drawn, anywhere on the
        // canvas.
        EXPECT_EQ (! sameRegion (image, untouched, canvas), c.drawn);
    }
}

TEST_F (KnobDrawing, TakesTheRadiusFromTheShorterSideAndStaysCentred)
{
    // The area is 200 wide and 40 high at (10, 5), so its centre is (110, 25) and the shorter side
    // gives a radius of 20 - 6 = 14.
    const auto image = drawKnob ({ 10, 5, 200, 40 }, 1.0f, { 220, 50 });
    const auto untouched = panelImage (220, 50);

    // Grows into the bounding box of all pixels that differ from the bare panel. It starts empty,
    // and the first differing pixel replaces it.
    juce::Rectangle<int> touched;

    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 220; ++x)
            if (pixelAt (image, x, y) != pixelAt (untouched, x, y))
                touched = touched.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                            : touched.getUnion ({ x, y, 1, 1 });

    // Track radius 14 and a 2.5-wide stroke around the centre (110, 25).
    EXPECT_NEAR (touched.getCentreX(), 110, 1);
    EXPECT_NEAR (touched.getWidth(), 2 * (14 + 1.25), 2);
    // The top edge is checked instead of the height, because the track is open at the bottom and
    // its box does not reach a full radius down. The expected top is 9.75.
    EXPECT_NEAR (touched.getY(), 25 - 14 - 1.25, 1);
}

//==============================================================================
struct FreezeButtonLook : public EditorTest
{
    // Sets the toggle through the parameter and the mouse state directly, so no real mouse is
    // needed. The snapshot follows at once, which relies on a parameter change made on the message
    // thread reaching the button before setPlainValue() returns.
    juce::Image renderButton (bool on, juce::Button::ButtonState state)
    {
        setPlainValue (*processor, ParameterIds::freeze, on ? 1.0f : 0.0f);
        button.setState (state);
        return button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
    }

    juce::Button& button = editor.control<juce::Button> ("Freeze");
};

TEST_F (FreezeButtonLook, FillsItsBoxByToggleStateAndMouseState)
{
    struct Case
    {
        bool on;
        juce::Button::ButtonState state;
        juce::uint32 fill;
    };
    // In both toggle states the fill gets lighter under the mouse and darker when pressed: the red
    // channel goes from 0x19 to 0x2d and 0x15 when off, and from 0x9e to 0xa6 and 0x85 when on.
    const Case cases[] = {
        { false, juce::Button::buttonNormal, 0xff192634 },
        { false, juce::Button::buttonOver, 0xff2d3946 },
        { false, juce::Button::buttonDown, 0xff15202c },
        { true, juce::Button::buttonNormal, 0xff9ed8bd },
        { true, juce::Button::buttonOver, 0xffa6dbc3 },
        { true, juce::Button::buttonDown, 0xff85b7a0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.on ? "on" : "off") + " state " + juce::String ((int) c.state));
        const auto image = renderButton (c.on, c.state);
        const juce::Colour fill { c.fill };

        // The spots lie to the right of, above, below and to the left of the dot and caption, so
        // they show the bare fill. The one at x = 4 is between the outline and the dot.
        for (const auto& spot : { juce::Point<int> (146, 22), { 30, 6 }, { 140, 38 }, { 4, 22 } })
            EXPECT_TRUE (pixelIs (image, spot.x, spot.y, fill));
    }
}

TEST_F (FreezeButtonLook, ShowsARingAndOffCaptionWhenOffAndADotAndOnCaptionWhenOn)
{
    struct Case
    {
        bool on;
        juce::Colour fill, dotCentre, caption;
        const char* text;
    };
    // When off, the dot's centre has the same colour as the fill, which makes it a ring; when on,
    // it has the background colour and is solid.
    const Case cases[] = {
        { false, panel, panel, ink, "FREEZE  OFF" },
        { true, mint, background, background, "FREEZE  ON" },
    };

    // The caption's row, clear of the dot (x 14 to 22) and the outline.
    const juce::Rectangle<int> captionRow { 26, 12, 124, 20 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto image = renderButton (c.on, juce::Button::buttonNormal);

        EXPECT_TRUE (pixelIs (image, 18, 22, c.dotCentre)) << "the dot's centre";
        EXPECT_TRUE (pixelIs (image, 17, 24, c.dotCentre)) << "inside the dot";
        // The edge must differ from the fill by more than the tolerance of 8 in both states, which
        // is what tells the ring from no mark at all.
        EXPECT_FALSE (pixelIs (image, 14, 22, c.fill, 8)) << "the dot's left edge";

        const auto font = editorFont (15.0f, juce::Font::bold);
        juce::GlyphArrangement caption;
        caption.addLineOfText (font, c.text, 0.0f, 0.0f);
        // A caption wider than the row would be cut by the clip below and the comparison would
        // miss part of it, so the test stops here in that case.
        ASSERT_LT (caption.getBoundingBox (0, -1, true).getWidth(), (float) captionRow.getWidth());

        // The expected image is the snapshot with its caption row wiped and the text drawn again.
        // The clip keeps the dot and outline untouched, and the comparison covers that row alone.
        auto expected = image.createCopy();
        {
            juce::Graphics g (expected);
            g.reduceClipRegion (captionRow);
            g.setColour (c.fill);
            g.fillRect (captionRow);
            g.setColour (c.caption);
            g.setFont (font);
            g.drawText (c.text, juce::Rectangle<int> (14, 0, 140, 44), juce::Justification::centred, true);
        }
        EXPECT_TRUE (sameRegion (image, expected, captionRow));

        // A 1-wide outline centred on the box's edge at x = 1 half covers columns 0 and 1.
        EXPECT_TRUE (pixelIs (image, 1, 22, c.fill.interpolatedWith (mint, 0.5f), partialCoverageTolerance));
        EXPECT_TRUE (pixelIs (image, 2, 22, c.fill));
    }
}

//==============================================================================
using ParameterControls = EditorTest;

// The slider shows its value in a child Label. If there is none, the empty result fails the
// comparison with the expected text.
juce::String textBoxText (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getText();

    return {};
}

TEST_F (ParameterControls, AHostChangeMovesTheKnobAndItsTextBox)
{
    struct Case
    {
        const char* id;
        const char* slider;
        float value;
        const char* text;
        bool fromAudioThread;
    };
    // Besides moving the knob, the cases fix the text format: one decimal for semitones, and
    // percentages that show a decimal when there is one, as 0.123 gives 12.3% but 0.5 gives 50%.
    const Case cases[] = {
        { ParameterIds::shift, "Shift", 5.5f, "5.5 st", false },
        { ParameterIds::shift, "Shift", -7.3f, "-7.3 st", true },
        { ParameterIds::blur, "Blur", 0.5f, "50%", false },
        { ParameterIds::mix, "Mix", 0.123f, "12.3%", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = " + juce::String (c.value));
        auto& slider = editor.control<juce::Slider> (c.slider);

        // Joining the thread makes sure the value has been written before the wait starts. The
        // slider itself is still updated on the message thread, so it can lag behind the
        // parameter.
        if (c.fromAudioThread)
            std::thread ([&] { setPlainValue (*processor, c.id, c.value); }).join();
        else
            setPlainValue (*processor, c.id, c.value);

        // The tolerance allows for the parameter being a float while the slider holds a double.
        EXPECT_TRUE (dispatchUntil ([&] { return std::abs (slider.getValue() - c.value) < 1.0e-4; }));
        EXPECT_EQ (textBoxText (slider), c.text);
    }
}

TEST_F (ParameterControls, TheShiftKnobShowsTheHostsValueAsItsArc)
{
    // Slider 0's 3 o'clock track pixel, in editor coordinates.
    constexpr int x = 65 + 83, y = 305 + 30;

    // The picture is rendered with no wait in between, so a change made on this thread has to
    // reach the slider immediately. At -12 the arc leaves this pixel in the track's colour, and at
    // 12 it covers it.
    setPlainValue (*processor, ParameterIds::shift, -12.0f);
    EXPECT_TRUE (pixelIs (editor.render(), x, y, track, blendTolerance));

    setPlainValue (*processor, ParameterIds::shift, 12.0f);
    EXPECT_TRUE (pixelIs (editor.render(), x, y, mint));
}

TEST_F (ParameterControls, MovingAControlWritesItsParameterAndTellsTheHost)
{
    // Stands in for the host and records the index of each parameter it is told about. The second
    // callback has to be defined because it is pure virtual in the base class.
    struct HostListener : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.add (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        juce::Array<int> changed;
    } host;

    processor->addListener (&host);
    const auto indexOf = [&] (const char* id) { return processor->parameterState().getParameter (id)->getParameterIndex(); };

    // The synchronous notification runs the slider's listeners inside setValue(), so the parameter
    // can be read on the next line without running the message loop.
    editor.control<juce::Slider> ("Mix").setValue (0.8, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor->parameterState().getRawParameterValue (ParameterIds::mix)->load(), 0.8f);
    EXPECT_TRUE (host.changed.contains (indexOf (ParameterIds::mix)));

    editor.control<juce::Slider> ("Shift").setValue (-3.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor->parameterState().getRawParameterValue (ParameterIds::shift)->load(), -3.0f);

    auto& freeze = editor.control<juce::Button> ("Freeze");
    // triggerClick() posts the click as a message, so its effect shows only after the loop has
    // run.
    freeze.triggerClick();
    EXPECT_TRUE (dispatchUntil ([&] { return plainValue (*processor, ParameterIds::freeze) >= 0.5f; }));
    EXPECT_TRUE (freeze.getToggleState());
    EXPECT_TRUE (host.changed.contains (indexOf (ParameterIds::freeze)));

    // The second click checks that the button also switches the parameter back off.
    freeze.triggerClick();
    EXPECT_TRUE (dispatchUntil ([&] { return plainValue (*processor, ParameterIds::freeze) < 0.5f; }));

    // host is a local object, so it must be removed before it goes out of scope. The EXPECT checks
    // above do not return on failure, so a failed one does not skip this line.
    processor->removeListener (&host);
}
} // namespace
