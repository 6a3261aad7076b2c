// Any file's bytes as exported locale formats: nimbrel-cli reads the file
// from the cache folder and formats every %DATETIME% with what it holds.
#include "platform/LocaleFormatClock.h"
#include "platform/LocaleFormats.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace nimbrel;
using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto formats = ParseLocaleFormats(fuzz::AsText(data, size));
    if (!formats)
        return 0;
    // Written again and read back, the formats are the same.
    const auto again = ParseLocaleFormats(SerializeLocaleFormats(*formats));
    Check(again && *again == *formats, "formats-survive-round-trip");
    // Whatever the patterns and names, dates and times format within bounds
    // (the sanitizers watch): no text grows past every name at every letter.
    const LocaleFormatClock clock(*formats);
    const std::size_t bound =
        (formats->ShortDatePattern.size() + formats->LongTimePattern.size()) * (size + 8);
    for (const LocalDateTime& when :
         {LocalDateTime{2024, 2, 29, 0, 0, 0}, LocalDateTime{1999, 12, 31, 23, 59, 59},
          LocalDateTime{2026, 7, 5, 12, 5, 7}}) {
        const std::string text = clock.ShortDate(when) + clock.LongTime(when);
        Check(text.size() <= bound, "formatted-text-bounded", text);
    }
    return 0;
}
