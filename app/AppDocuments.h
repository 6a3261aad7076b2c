#pragma once

#include <string>

namespace nimbrel {

inline constexpr const char* kHelpFile = "NimbrelHelp.html";
inline constexpr const char* kReadmeFile = "readme.txt";
inline constexpr const char* kHistoryFile = "history.txt";

// Opens a document of the program folder with the desktop's program for it.
// The outcome is not examined: a missing file has no message of our own.
void OpenAppDocument(const std::string& appDir, const char* fileName);

} // namespace nimbrel
