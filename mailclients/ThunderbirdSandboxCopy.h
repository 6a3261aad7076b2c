#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/Data.h"

namespace nimbrel {

// A Snap or Flatpak Thunderbird reads no file outside its own folder, so its
// profile gets a copy of the default signature, kept current by the
// generator through RefreshThunderbirdSignatureCopies.

// The copy's file name inside the profile: .htm or .txt like the default.
std::string SandboxCopyName(const std::string& defaultSignature);

// identity 1's sig_file pointed at the copy in `profileFolder`, and its
// sig_file-rel, which Thunderbird reads first, at "[ProfD]" + the copy's name.
std::vector<std::string> PointAtProfileCopy(const std::vector<std::string>& prefsLines,
                                            const std::filesystem::path& profileFolder,
                                            const std::string& defaultSignature);

// Copies the default signature into the profile now (when it exists yet) and
// records the copy, so later runs of the generator refresh it.
void KeepProfileCopy(const std::string& sigFolder, const std::string& defaultSignature,
                     const std::filesystem::path& profileFolder);

// Called by the generator after it wrote the default signatures: refreshes
// every recorded copy from settings.SigFolder. Answers the copies it could
// not write, as messages; a profile folder that is gone is skipped.
std::vector<std::string> RefreshThunderbirdSignatureCopies(const Options& settings);

} // namespace nimbrel
