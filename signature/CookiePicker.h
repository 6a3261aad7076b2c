#pragma once

#include <filesystem>
#include <string>

namespace nimbrel {

// One line of the file, each equally likely. A file without a line gives an
// empty text. Throws std::runtime_error when the file cannot be read, is no
// regular file (a FIFO or device is never waited on) or is larger than
// kMaxProgramFileBytes.
std::string PickCookie(const std::filesystem::path& file);

} // namespace nimbrel
