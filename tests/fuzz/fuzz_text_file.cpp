// Any file's bytes through the text reader: code page and line ends.
#include "platform/TextFile.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace nimbrel;
using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::AsText(data, size);
    const std::string text = DecodeText(bytes);
    Check(IsValidUtf8(text), "decoded-text-utf8", text);
    if (IsValidUtf8(bytes))
        Check(text == bytes, "valid-utf8-kept-as-is", text);
    Check(IsValidUtf8(Windows1252ToUtf8(bytes)), "windows1252-gives-utf8");

    const std::vector<std::string> lines = SplitLines(text);
    for (const std::string& line : lines)
        Check(!fuzz::ContainsLineBreak(line), "line-without-break", line);
    // Written back with CR LF and read again, the lines are the same.
    Check(SplitLines(JoinLinesCrLf(lines)) == lines, "lines-survive-crlf-round-trip");
    return 0;
}
