// Prints a Windows module's version resource as Windows' own version API reads it (the same
// reading that Explorer's properties dialog shows):
//
//   zadazor-version-info <module.dll>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Converts in two passes: the first call only measures, the second fills. A source length of -1
// means "up to the terminator", so the count includes the terminating zero, which the resize drops
// again. For "ab" the length is 3 and the result has 2 bytes.
std::string toUtf8 (const wchar_t* text)
{
    const auto length = WideCharToMultiByte (CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result (static_cast<std::size_t> (length), '\0');
    WideCharToMultiByte (CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
    result.resize (static_cast<std::size_t> (length - 1));
    return result;
}

// The pointer returned points into the block itself, so it is valid only while the vector lives
// and is not resized. A missing path and an entry of length 0 both give nullptr, so callers need
// one test.
template <typename Value>
const Value* query (std::vector<char>& block, const std::wstring& path)
{
    void* value = nullptr;
    UINT length = 0;

    if (! VerQueryValueW (block.data(), path.c_str(), &value, &length) || length == 0)
        return nullptr;

    return static_cast<const Value*> (value);
}

// Each DWORD packs two 16-bit parts, the high word first: 0x00010002 and 0x00030004 print as
// 1.2.3.4.
void printVersion (const char* name, DWORD mostSignificant, DWORD leastSignificant)
{
    std::printf ("%s: %lu.%lu.%lu.%lu\n", name,
                 static_cast<unsigned long> (HIWORD (mostSignificant)), static_cast<unsigned long> (LOWORD (mostSignificant)),
                 static_cast<unsigned long> (HIWORD (leastSignificant)), static_cast<unsigned long> (LOWORD (leastSignificant)));
}

} // namespace

int wmain (int argc, wchar_t** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: zadazor-version-info <module.dll>\n");
        return 2;
    }

    const auto size = GetFileVersionInfoSizeW (argv[1], nullptr);

    if (size == 0)
    {
        std::fprintf (stderr, "zadazor-version-info: %s has no version resource\n", toUtf8 (argv[1]).c_str());
        return 1;
    }

    std::vector<char> block (size);

    if (! GetFileVersionInfoW (argv[1], 0, size, block.data()))
    {
        std::fprintf (stderr, "zadazor-version-info: cannot read the version resource of %s\n", toUtf8 (argv[1]).c_str());
        return 1;
    }

    if (const auto* fixed = query<VS_FIXEDFILEINFO> (block, L"\\"))
    {
        std::printf ("fixed.signature: 0x%08lX\n", static_cast<unsigned long> (fixed->dwSignature));
        printVersion ("fixed.fileVersion", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
        printVersion ("fixed.productVersion", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
        std::printf ("fixed.fileOS: 0x%lX\n", static_cast<unsigned long> (fixed->dwFileOS));
        std::printf ("fixed.fileType: 0x%lX\n", static_cast<unsigned long> (fixed->dwFileType));
    }

    // Mirrors one 4-byte entry of the translation array in the resource, so the order and width of
    // the two fields must stay as they are.
    struct Translation
    {
        WORD language, codePage;
    };

    void* translations = nullptr;
    UINT translationBytes = 0;
    // The result needs no test of its own: without a translation list the byte count is 0 and the
    // loop below does not run.
    VerQueryValueW (block.data(), L"\\VarFileInfo\\Translation", &translations, &translationBytes);

    static const wchar_t* const standardNames[] { L"Comments", L"CompanyName", L"FileDescription", L"FileVersion",
                                                  L"InternalName", L"LegalCopyright", L"LegalTrademarks",
                                                  L"OriginalFilename", L"PrivateBuild", L"ProductName",
                                                  L"ProductVersion", L"SpecialBuild" };

    for (UINT i = 0; i < translationBytes / sizeof (Translation); ++i)
    {
        const auto& translation = static_cast<const Translation*> (translations)[i];
        // Eight hex digits and the terminator. Language 0x0409 with code page 0x04B0 gives
        // "040904B0", the name of the string table for that pair.
        wchar_t table[9];
        swprintf (table, 9, L"%04X%04X", translation.language, translation.codePage);
        std::printf ("translation: %s\n", toUtf8 (table).c_str());

        // Names that the table does not hold are skipped silently, so only strings that are
        // present get a line.
        for (const auto* name : standardNames)
            if (const auto* value = query<wchar_t> (block, std::wstring (L"\\StringFileInfo\\") + table + L"\\" + name))
                std::printf ("string.%s.%s: %s\n", toUtf8 (table).c_str(), toUtf8 (name).c_str(), toUtf8 (value).c_str());
    }

    return 0;
}
