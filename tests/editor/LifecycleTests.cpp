/*
 * Opens and closes the editor repeatedly on the message thread while a second thread processes
 * audio and changes parameters. The two sides meet in one processor, which must outlive both the
 * stream and each editor.
 */
#include "EditorFixture.h"

#include "plugin/ParameterIds.h"

#include <thread>

namespace
{
// Streams noise through the processor the way a host's audio thread does, automating "shift"
// and switching the freeze on and off, until stopped.
class AudioStream
{
public:
    explicit AudioStream (ZadazorKeep& processorToDrive) : processor (processorToDrive)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        // Preparation finishes before the thread starts, so processBlock is not called on an
        // unprepared processor.
        processor.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~AudioStream()
    {
        running = false;
        // Joining waits for the current block to end, so resources are not released under a
        // running processBlock.
        thread.join();
        processor.releaseResources();
    }

    int blocksStreamed() const { return blocks.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (7);
        auto& shift = *processor.parameterState().getParameter (ParameterIds::shift);
        auto& freeze = *processor.parameterState().getParameter (ParameterIds::freeze);

        for (int block = 0; running; ++block)
        {
            // The buffer is refilled for every block because processBlock works in place. The
            // noise stays between -0.25 and 0.25.
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);

            if (block % 16 == 0)
                shift.setValueNotifyingHost (random.nextFloat());

            // The switch goes on at block 0, off at 200 and on again at 400.
            if (block % 200 == 0)
                freeze.setValueNotifyingHost ((block / 200) % 2 == 0 ? 1.0f : 0.0f);

            processor.processBlock (buffer, midi);
            blocks = block + 1;
        }
    }

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    ZadazorKeep& processor;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

TEST (EditorLifecycle, OpensAndClosesHundredsOfTimesWhileAudioStreams)
{
    constexpr int openings = 300;
    auto processor = makeProcessor();
    // Declared after the processor, the stream is destroyed first, which stops its thread while
    // the processor still exists.
    AudioStream stream (*processor);

    for (int i = 0; i < openings; ++i)
    {
        OpenEditor editor (*processor);
        ASSERT_EQ (processor->getActiveEditor(), &*editor);

        const auto picture = editor.render();
        EXPECT_EQ (picture.getWidth(), 620);

        editor.control<juce::Slider> ("Mix").setValue ((i % 10) / 10.0, juce::sendNotificationSync);

        // triggerClick only queues the click; the dispatch loop below delivers it.
        if (i % 50 == 0)
            editor.control<juce::Button> ("Freeze").triggerClick();

        // Now and then stay open long enough for the repaint timer and queued updates to run.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (i % 20 == 0 ? 60 : 2);
    }

    EXPECT_EQ (processor->getActiveEditor(), nullptr);
    EXPECT_GT (stream.blocksStreamed(), 0);
}
} // namespace
