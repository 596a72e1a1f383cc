/*
 * Opens the plug-in's editor, takes a snapshot and writes it as a PNG through a ReplacingFile; the
 * editor is closed again before the output is touched, so a plug-in without one fails first.
 */
#include "EditorPicture.h"

#include "RenderError.h"
#include "ReplacingFile.h"

#include <memory>

namespace
{
juce::Image pictureOfEditor (juce::AudioProcessor& plugin)
{
    // A host tells the processor before it deletes the editor.
    const auto close = [&plugin] (juce::AudioProcessorEditor* editor) {
        plugin.editorBeingDeleted (editor);
        delete editor;
    };
    // A null editor never reaches close, since unique_ptr skips its deleter for null.
    const std::unique_ptr<juce::AudioProcessorEditor, decltype (close)> editor (plugin.createEditorIfNeeded(), close);

    if (editor == nullptr)
        throw RenderError ("the plug-in has no editor to picture");

    return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
}
} // namespace

void writeEditorPicture (juce::AudioProcessor& plugin, const juce::File& file)
{
    const auto image = pictureOfEditor (plugin);

    ReplacingFile picture (file);
    auto stream = picture.createStream();

    if (! juce::PNGImageFormat().writeImageToStream (image, *stream))
        throw RenderError ("cannot write " + file.getFullPathName() + ": the PNG encoder failed");

    picture.checkWritten (*stream);
    // The stream is destroyed first, so nothing here still writes when commit runs.
    stream.reset();
    picture.commit();
}
