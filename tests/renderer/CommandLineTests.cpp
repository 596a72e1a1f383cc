// Every way the tool can be called wrongly, and the few ways it answers without rendering much:
// what it prints, its exit status, and that a failure leaves the folder as it was.
#include "RenderTool.h"

#include <gtest/gtest.h>

namespace
{
// The table uses 2 when the call itself is wrong, such as shift=12.5, and 1 when a well-formed
// call cannot be carried out, such as a missing IN.
constexpr int succeeded = 0;
constexpr int failed = 1;
constexpr int misused = 2;

// One call of the tool and all it should show. The two texts need only occur somewhere in their
// stream, so a case can quote just the part of a message that matters.
struct Case
{
    const char* what;
    std::vector<std::string> arguments;
    int status;
    const char* stdoutHas; // nullptr: stdout stays empty
    const char* stderrHas; // nullptr: stderr stays empty
};

// The folder is filled once and shared by the whole table, so files written by a successful case
// are still there for the cases after it.
class CommandLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 4800 samples at 48000 Hz last 0.1 s, and the table relies on it: a change at 0.1 falls
        // on sample 4800, one past the last, so together with the one at 9 s it makes the two
        // changes in the warning.
        writeAudio (scratch.path ("in.wav"), testSignal (2, 4800), 48000.0);
        // Readable audio, so that the refusal can only come from the channel count.
        writeAudio (scratch.path ("three.wav"), testSignal (3, 4800), 48000.0);
        scratch.folder.getChildFile ("text.wav").replaceWithText ("not audio");
        scratch.folder.getChildFile ("existing.wav").replaceWithText ("kept unless a render succeeds");
        // The two links end in .wav and .png, so they pass the checks on the file ending and are
        // refused only if the tool sees that they lead to in.wav.
        for (const auto* link : { "link.wav", "link.png" })
            scratch.folder.getChildFile ("in.wav").createSymbolicLink (scratch.folder.getChildFile (link), true);
        // A folder whose name passes for a WAV file; the table uses it as IN, as OUT and as a
        // plug-in bundle that exists but holds nothing.
        scratch.folder.getChildFile ("folder.wav").createDirectory();
    }

    // "@name" stands for that file in the scratch folder.
    std::vector<std::string> expand (const std::vector<std::string>& arguments) const
    {
        // An '@' counts only as the first character, as rfind from position 0 looks nowhere else.
        // A file name therefore has to be an argument of its own: "--editor-png=@p.png" would
        // reach the tool unexpanded.
        std::vector<std::string> expanded;

        for (const auto& argument : arguments)
            expanded.push_back (argument.rfind ('@', 0) == 0 ? scratch.path (argument.substr (1)) : argument);

        return expanded;
    }

    ScratchFolder scratch;
};

void expectText (const std::string& text, const char* expected, const char* stream)
{
    // The assertion macros are built to act as single statements, so the else belongs to this if
    // even without braces.
    if (expected == nullptr)
        EXPECT_EQ (text, "") << stream;
    else
        EXPECT_NE (text.find (expected), std::string::npos) << stream << ": " << text;
}

// The failing calls come first, while out.wav does not exist yet, so a partly written one would
// appear as a new file. Some cases fix how arguments are split: "--set=mix=0.5" is cut at its
// first '=', leaving "mix=0.5", and the "-1" after "--tail" is taken as its value, not as an
// option. Asking for help wins over mistakes elsewhere in the call, and --quiet also silences the
// warning about late changes.
TEST_F (CommandLine, AnswersEachCallWithItsStatusAndMessage)
{
    // clang-format off
    const Case cases[] = {
        { "no arguments", {}, misused, nullptr, "missing IN and OUT" },
        { "IN alone", { "@in.wav" }, misused, nullptr, "missing OUT" },
        { "three files", { "@in.wav", "@out.wav", "@more.wav" }, misused, nullptr, "too many arguments" },
        { "unknown option", { "@in.wav", "@out.wav", "--frobnicate" }, misused, nullptr, "unknown option --frobnicate" },
        { "option without its value", { "@in.wav", "@out.wav", "--block" }, misused, nullptr, "--block needs a value" },
        { "switch given a value", { "@in.wav", "@out.wav", "--quiet=yes" }, misused, nullptr, "--quiet takes no value" },
        { "block of 0", { "@in.wav", "@out.wav", "--block", "0" }, misused, nullptr, "--block takes a whole number" },
        { "fractional block", { "@in.wav", "@out.wav", "--block", "2.5" }, misused, nullptr, "--block takes a whole" },
        { "negative tail", { "@in.wav", "@out.wav", "--tail", "-1" }, misused, nullptr, "--tail takes seconds" },
        { "unknown parameter", { "@in.wav", "@out.wav", "--set", "volume=1" }, misused, nullptr,
          "unknown parameter \"volume\" (known: freeze, shift, blur, gain, bypass)" },
        { "assignment without a value", { "@in.wav", "@out.wav", "--set", "shift" }, misused, nullptr,
          "--set takes ID=VALUE" },
        { "shift above its range", { "@in.wav", "@out.wav", "--set", "shift=12.5" }, misused, nullptr,
          "shift=12.5 is outside the range -12 to 12" },
        { "blur below its range", { "@in.wav", "@out.wav", "--set", "blur=-0.1" }, misused, nullptr,
          "blur=-0.1 is outside the range 0 to 1" },
        { "mix above its range", { "@in.wav", "@out.wav", "--set", "mix=1.5" }, misused, nullptr,
          "mix=1.5 is outside the range 0 to 1" },
        { "value that is no number", { "@in.wav", "@out.wav", "--set", "shift=high" }, misused, nullptr,
          "shift takes a number" },
        { "switch that is neither on nor off", { "@in.wav", "@out.wav", "--set", "freeze=maybe" }, misused, nullptr,
          "freeze is on or off" },
        { "change without a time", { "@in.wav", "@out.wav", "--at", "freeze=on" }, misused, nullptr,
          "--at takes SECONDS:ID=VALUE" },
        { "time that is no number", { "@in.wav", "@out.wav", "--at", "soon:freeze=on" }, misused, nullptr,
          "bad time \"soon\"" },
        { "negative time", { "@in.wav", "@out.wav", "--at", "-1:freeze=on" }, misused, nullptr, "bad time \"-1\"" },
        { "change outside the range", { "@in.wav", "@out.wav", "--at", "0.05:gain=2" }, misused, nullptr,
          "gain=2 is outside the range 0 to 1" },
        { "OUT is IN", { "@in.wav", "@in.wav" }, misused, nullptr, "OUT is the same file as IN" },
        { "OUT is IN spelt differently", { "@in.wav", "@sub/../in.wav" }, misused, nullptr,
          "OUT is the same file as IN" },
        { "OUT is a link to IN", { "@in.wav", "@link.wav" }, misused, nullptr, "OUT is the same file as IN" },
        { "OUT is no WAV", { "@in.wav", "@out.flac" }, misused, nullptr, "OUT must be a .wav file" },
        { "picture that is no PNG", { "@in.wav", "@out.wav", "--editor-png", "@in.wav" }, misused, nullptr,
          "must name a .png file" },
        { "picture over IN through a link", { "@in.wav", "@out.wav", "--editor-png", "@link.png" }, misused, nullptr,
          "--editor-png names IN" },
        { "picture of a hosted bundle", { "@in.wav", "@out.wav", "--plugin", bundlePath(), "--editor-png", "@p.png" },
          misused, nullptr, "--editor-png cannot picture a plug-in run with --plugin" },
        { "change without audio", { "--editor-png", "@p.png", "--at", "1:freeze=on" }, misused, nullptr,
          "need IN and OUT" },
        { "missing IN", { "@nothing.wav", "@out.wav" }, failed, nullptr, "no such file" },
        { "IN is no audio", { "@text.wav", "@out.wav" }, failed, nullptr, "cannot read" },
        { "IN is a folder", { "@folder.wav", "@out.wav" }, failed, nullptr, "is a folder" },
        { "three channels", { "@three.wav", "@out.wav" }, failed, nullptr,
          "has 3 channels; only mono and stereo files can be rendered" },
        { "OUT in a missing folder", { "@in.wav", "@missing/out.wav" }, failed, nullptr, "cannot write" },
        { "OUT is a folder", { "@in.wav", "@folder.wav" }, failed, nullptr, "cannot write" },
        { "missing bundle", { "@in.wav", "@out.wav", "--plugin", "@none.vst3" }, failed, nullptr,
          "no such plug-in bundle" },
        { "bundle that is no plug-in", { "@in.wav", "@out.wav", "--plugin", "@folder.wav" }, failed, nullptr,
          "cannot load" },
        { "existing OUT kept when the command fails", { "@in.wav", "@existing.wav", "--set", "shift=99" }, misused,
          nullptr, "outside the range" },

        { "help", { "--help" }, succeeded, "Usage: zadazor-render IN OUT [options]", nullptr },
        { "help among mistakes", { "-h", "--set", "shift=99" }, succeeded, "Usage:", nullptr },
        { "a render says what it wrote", { "@in.wav", "@out.wav" }, succeeded, "out.wav: 2 channels", nullptr },
        { "quiet render", { "@in.wav", "@out.wav", "--quiet" }, succeeded, nullptr, nullptr },
        { "quiet render and picture", { "@in.wav", "@out.wav", "-q", "--editor-png", "@p.png" }, succeeded, nullptr,
          nullptr },
        { "options written with =", { "@in.wav", "@out.wav", "--block=256", "--set=mix=0.5", "--at=0.01:freeze=on" },
          succeeded, "Wrote", nullptr },
        { "existing OUT replaced", { "@in.wav", "@existing.wav", "--quiet" }, succeeded, nullptr, nullptr },
        { "change after the end", { "@in.wav", "@out.wav", "--at", "0.1:freeze=on", "--at", "9:shift=3" }, succeeded,
          "Wrote", "warning: 2 parameter change(s) timed at or after the end of the render never applied" },
        { "change after the end, quietly", { "@in.wav", "@out.wav", "-q", "--at", "9:shift=3" }, succeeded, nullptr,
          nullptr },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Taken anew for each case, because earlier successful cases have changed the folder.
        const auto before = scratch.snapshot();
        const auto run = runRenderTool (expand (c.arguments));
        const auto after = scratch.snapshot();

        // The checks in this loop do not stop the test, so one run reports each case that fails.
        EXPECT_EQ (run.status, c.status);
        expectText (run.out, c.stdoutHas, "stdout");
        expectText (run.err, c.stderrHas, "stderr");

        // A successful call may write files, so only failures are held to an unchanged folder.
        if (c.status != succeeded)
        {
            // rfind from position 0 finds the prefix only at the very start of the text.
            EXPECT_EQ (run.err.rfind ("zadazor-render: ", 0), 0u) << run.err;
            // The first newline must also be the last character, which allows one line and
            // requires it to be ended. For empty text both sides wrap to the same value, so it is
            // the prefix check above that catches a missing message.
            EXPECT_EQ (run.err.find ('\n'), run.err.size() - 1) << "one line: " << run.err;
            // Compared as a bool, since EXPECT_EQ would print both snapshots, file contents
            // included, on a failure.
            EXPECT_TRUE (before == after) << "the folder changed";
        }

        // Runs after successful calls too, where the comparison above is skipped, so a hidden
        // working file is noticed either way.
        for (const auto& [name, contents] : after)
            EXPECT_NE (name.front(), '.') << "left behind: " << name;
    }
}
} // namespace
