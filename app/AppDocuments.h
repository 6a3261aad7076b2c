#pragma once

#include <string>

#include "core/Ui.h"

namespace nimbrel {

inline constexpr const char* kHelpFile = "NimbrelHelp.html";
inline constexpr const char* kReadmeFile = "readme.txt";
inline constexpr const char* kHistoryFile = "history.txt";

// "Cannot open FILE: ..." for a document that is missing or that the
// desktop has no program for.
std::string CannotOpenText(const std::string& path, bool missing);

// Opens a document of the program folder with the desktop's program for it.
// When the file is missing or nothing on the desktop opens it (no xdg-open,
// for one), a box says so and names the file. Answers whether it opened.
bool OpenAppDocument(Ui& ui, const std::string& appDir, const char* fileName);

} // namespace nimbrel
