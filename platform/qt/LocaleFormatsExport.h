#pragma once

#include <QLocale>
#include <filesystem>
#include <string>

#include "platform/LocaleFormats.h"

namespace nimbrel {

// The formats QtClock(locale) formats with; the short date takes its digits
// from `dateLocale`.
LocaleFormats LocaleFormatsOf(const QLocale& locale, const QLocale& dateLocale, std::string environment);

// Writes the formats of `locale` (its own digits throughout) to `file` for
// LocaleFormatClock, atomically and only when the file holds other content.
// Formats that LocaleFormatClock would not turn into exactly QtClock's texts
// are not written, and a file holding other formats is removed then, so no
// reader goes on with stale ones. Answers whether the file now holds the
// formats; throws std::runtime_error when it cannot be written.
bool ExportLocaleFormats(const QLocale& locale, const std::filesystem::path& file, std::string environment);

// The same for the user's locale under this process's environment, to
// LocaleFormatsFile() in the cache folder, which must exist. The file only
// spares nimbrel-cli the start of Qt, so a failure is no error: answers
// whether the file holds the formats.
bool ExportSystemLocaleFormats() noexcept;

} // namespace nimbrel
