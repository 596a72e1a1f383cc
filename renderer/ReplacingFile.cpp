/*
 * Collects output in a hidden temporary file next to the target and renames it into place. The
 * expected order is createStream(), the writes, checkWritten(), closing the stream, then commit().
 * If commit() is not reached, destroying the object deletes the temporary file and the target
 * stays as it was.
 */
#include "ReplacingFile.h"

#include "RenderError.h"

#include <filesystem>
#include <system_error>

// The temporary file shares the target's folder, which keeps the later rename on one volume.
ReplacingFile::ReplacingFile (const juce::File& targetFile)
    : target (targetFile), temporary (targetFile, juce::TemporaryFile::useHiddenFile)
{
}

juce::String ReplacingFile::failureMessage (const juce::String& reason) const
{
    return "cannot write " + target.getFullPathName() + ": " + reason;
}

std::unique_ptr<juce::FileOutputStream> ReplacingFile::createStream() const
{
    if (target.isDirectory())
        throw RenderError (failureMessage ("it is a folder"));

    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (stream->failedToOpen())
        throw RenderError (failureMessage (stream->getStatus().getErrorMessage()));

    return stream;
}

void ReplacingFile::checkWritten (juce::FileOutputStream& stream) const
{
    // The stream buffers its data, so a full disk may show up only at this flush; the status is
    // meaningful after it.
    stream.flush();

    if (stream.getStatus().failed())
        throw RenderError (failureMessage (stream.getStatus().getErrorMessage()));
}

void ReplacingFile::commit()
{
    // std::filesystem::rename replaces an existing target atomically, where juce::File::moveFileTo
    // deletes it first.
    std::error_code error;
    std::filesystem::rename (temporary.getFile().getFullPathName().toStdString(),
                             target.getFullPathName().toStdString(), error);

    if (error)
        throw RenderError (failureMessage (error.message()));
}
