#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/AppContext.h"
#include "signature/SignaturePlaceholders.h"

namespace nimbrel {

inline constexpr std::string_view kSignaturePrefix = "SIG_";
inline constexpr std::string_view kDefaultHtmlSignature = "SIG_nb_default.htm";
inline constexpr std::string_view kDefaultTextSignature = "SIG_nb_default.txt";
inline constexpr std::string_view kTextSignature = "SIG_nb_text.txt";

inline constexpr const char* kTemplatesMissingMessage =
    "Templates are MISSING!\n\r\n\rYou need to re-install or replace the templates in \n\rthe TEMPLATE "
    "FOLDER..";
inline constexpr const char* kTextTemplateMissingMessage = "Error: Text template file missing!";
inline constexpr const char* kHtmlTemplateMissingMessage = "Error: Html template file missing!";
inline constexpr const char* kRtfTemplateMissingMessage = "Error: Rich text format template file missing!";

struct SignatureRun {
    // False when a missing template stopped the run before anything was written.
    bool Completed = false;
    // Signature files in listing order, then the default copies.
    std::vector<std::filesystem::path> Written;
    // Files the run meant to write but could not (no folder, a refused
    // write, an unreadable template, a default without its source); each
    // keeps its old content.
    std::vector<std::filesystem::path> NotWritten;
};

// Fills every template of AppDir/templates into SigFolder, writes the
// default signature files (the text one at every run) and shows the text
// signature. Missing templates are told through the Ui port. A template or
// cookie file that cannot be read is skipped and named in the error report,
// and so is an entry that is no regular file (a FIFO, a device) or a link
// that does not lead to a regular file inside the templates folder; the rest
// of the run, the default signatures included, goes on.
SignatureRun GenerateSignatures(AppContext& ctx);

// Whether a run wrote every file it meant to.
bool MadeEverySignature(const SignatureRun& run);
// "Not written: " and the path, one line for each file the run could not write.
std::string NotWrittenText(const SignatureRun& run);

// GenerateSignatures for a request or a timer, where nobody looks at the
// run: the files it could not write go to the error report. Answers whether
// every file was written, so that no success is shown over old signatures.
bool GenerateSignaturesReporting(AppContext& ctx);

// True when the folder exists and holds no entry; false when it cannot be listed.
bool FolderIsEmpty(const std::filesystem::path& folder);

// Names of the regular, non-hidden files of a templates folder, sorted.
std::vector<std::string> ListTemplateFiles(const std::filesystem::path& folder);

// One template's signature text: the "%SIGN_NIMBREL%" line appended when
// `appendCreatedBy` is set and the template lacks it, every line ended by
// `lineEnd`, then the pairs applied in list order, letter case ignored.
std::string FillTemplate(const std::vector<std::string>& lines, const PlaceholderList& pairs,
                         bool appendCreatedBy, std::string_view lineEnd = "\r\n");
// The same for a text whose lines already end with `lineEnd`
// (ReadTextEndingLinesWith).
std::string FillTemplateText(std::string text, const PlaceholderList& pairs, bool appendCreatedBy,
                             std::string_view lineEnd = "\r\n");

// Whether a file name's extension marks an HTML signature (.htm, .html).
bool IsHtmlFileName(std::string_view name);

} // namespace nimbrel
