#include "EditorFixture.h"
#include "XScreen.h"

#include "plugin/ParameterIds.h"

namespace
{
using namespace Palette;

// The editor in a top-level window of its own, as a standalone host shows it.
class EditorWindow : public EditorTest
{
protected:
    void SetUp() override
    {
        const auto problem = XScreen::connect();
        ASSERT_TRUE (problem.empty()) << problem;

        window.setUsingNativeTitleBar (true);

        // A window that wants the focus itself would take it back from the button whenever the
        // X server's focus-in event arrives; this one lets its controls keep it.
        window.setWantsKeyboardFocus (false);
        window.setContentNonOwned (&*editor, true);
        window.setTopLeftPosition (40, 30);
        window.setVisible (true);

        // The window becomes active when the X server's focus-in event has been handled.
        ASSERT_TRUE (dispatchUntil ([] { return juce::Component::getCurrentlyFocusedComponent() != nullptr; }))
            << "no component had the keyboard focus after 10 s: the X server's focus-in event never came";
    }

    juce::Image screenshot() const
    {
        const auto area = editor->getScreenBounds();
        const auto pixels = XScreen::grab (area.getX(), area.getY(), area.getWidth(), area.getHeight());
        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);

        if (pixels.width != area.getWidth() || pixels.height != area.getHeight())
            return image;

        const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                data.setPixelColour (x, y, juce::Colour (0xff000000 | pixels.rgb[(size_t) (y * area.getWidth() + x)]));

        return image;
    }

    // The window paints asynchronously; waits until the screen shows what the editor renders.
    // On giving up, says how the last screen differed and keeps both pictures for a look.
    ::testing::AssertionResult screenShowsRender (juce::Rectangle<int> area, int tolerance = 0)
    {
        auto shown = screenshot();
        auto rendered = editor.render();

        if (dispatchUntil ([&] {
            shown = screenshot();
            rendered = editor.render();
            return (bool) sameRegion (shown, rendered, area, tolerance);
        }))
            return ::testing::AssertionSuccess();

        return sameRegion (shown, rendered, area, tolerance) << keptPictures (shown, rendered);
    }

    // Writes the screen and the render beside the test, named after it; returns where.
    static std::string keptPictures (const juce::Image& shown, const juce::Image& rendered)
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto folder = juce::File::getCurrentWorkingDirectory();
        std::string where;

        for (const auto& [suffix, image] : { std::pair { "screen", &shown }, std::pair { "render", &rendered } })
        {
            const auto file = folder.getChildFile (juce::String (test->name()) + "-" + suffix + ".png");
            file.deleteFile();
            juce::FileOutputStream stream (file);

            if (stream.openedOk() && juce::PNGImageFormat().writeImageToStream (*image, stream))
                where += (where.empty() ? "; kept " : " and ") + file.getFullPathName().toStdString();
        }

        return where;
    }

    juce::DocumentWindow window { ZadazorKeep::pluginName, background, 0 };
};

TEST_F (EditorWindow, ShowsOnScreenExactlyWhatItRendersOffscreen)
{
    publishPlausibleSpectrum (*processor);
    setPlainValue (*processor, ParameterIds::freeze, 1.0f);
    setPlainValue (*processor, ParameterIds::shift, 3.0f);
    editor.control<juce::Button> ("Freeze").giveAwayKeyboardFocus();

    ASSERT_TRUE (screenShowsRender (editor->getLocalBounds()));

    // A picture of the editor holding a spectrum, kept beside the test for the documentation.
    juce::File picture (juce::File::getCurrentWorkingDirectory().getChildFile ("editor-window.png"));
    picture.deleteFile();
    juce::FileOutputStream stream (picture);
    EXPECT_TRUE (stream.openedOk() && juce::PNGImageFormat().writeImageToStream (screenshot(), stream));
}

TEST_F (EditorWindow, ItsTimerRefreshesTheSpectrumPanelWithoutBeingAsked)
{
    const juce::Rectangle<int> spectrumPanel { 28, 86, 564, 176 };
    publishPlausibleSpectrum (*processor);
    ASSERT_TRUE (screenShowsRender (editor->getLocalBounds()));

    // The engine moves on: the held trace goes and the status text changes, with no call
    // into the editor.
    publish (*processor, { zadazor::EngineStatus::Ready, 0.3f, 0.9f });

    EXPECT_TRUE (screenShowsRender (spectrumPanel));
    EXPECT_TRUE (pixelIs (screenshot(), 100, 190, background)) << "no held fill";
}

TEST_F (EditorWindow, KeyboardFocusThickensTheFreezeButtonsOutline)
{
    auto& button = editor.control<juce::Button> ("Freeze");
    const auto edge = button.getBounds().getPosition() + juce::Point<int> (1, 22);
    const auto halfMint = panel.interpolatedWith (mint, 0.5f);
    const auto quarterMint = panel.interpolatedWith (mint, 0.25f);

    // The X server's focus events arrive whenever it sends them, and a late one can move the focus
    // after the test has set it; so the test sets it again until the screen shows the outline of
    // the focus it asked for, however long a busy machine takes.
    const auto settle = [&] (bool focused) {
        const auto outline = focused ? mint : halfMint;
        auto shown = pixelIs (screenshot(), edge.x, edge.y, outline, partialCoverageTolerance);

        if (dispatchUntil ([&] {
            if (button.hasKeyboardFocus (false) != focused)
            {
                if (focused)
                    button.grabKeyboardFocus();
                else
                    button.giveAwayKeyboardFocus();
            }

            shown = pixelIs (screenshot(), edge.x, edge.y, outline, partialCoverageTolerance);
            return button.hasKeyboardFocus (false) == focused && shown;
        }))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "after 10 s the button " << (button.hasKeyboardFocus (false) ? "had" : "lacked")
                                             << " the focus and the screen's " << shown.message();
    };

    // A 1-wide outline on the box's edge covers half of the edge column.
    ASSERT_TRUE (settle (false));
    ASSERT_TRUE (screenShowsRender (editor->getLocalBounds()));
    EXPECT_TRUE (pixelIs (screenshot(), edge.x, edge.y, halfMint, partialCoverageTolerance));

    // A 2.5-wide one covers it completely and a quarter of the next.
    ASSERT_TRUE (settle (true));
    ASSERT_TRUE (screenShowsRender (button.getBounds()));
    EXPECT_TRUE (pixelIs (screenshot(), edge.x, edge.y, mint));
    EXPECT_TRUE (pixelIs (screenshot(), edge.x + 1, edge.y, quarterMint, partialCoverageTolerance));

    setPlainValue (*processor, ParameterIds::freeze, 1.0f);
    ASSERT_TRUE (screenShowsRender (button.getBounds()));
    EXPECT_TRUE (pixelIs (screenshot(), edge.x, edge.y, mint));
    EXPECT_TRUE (pixelIs (screenshot(), edge.x + 1, edge.y, mint, blendTolerance)) << "a quarter of mint over mint";
    EXPECT_TRUE (pixelIs (screenshot(), edge.x - 1, edge.y, mint)) << "the outline reaches the button's edge";
}
} // namespace
