#pragma once

#include <string>

namespace nimbrel {

inline constexpr const char* kDefaultHtmlSignature = "SIG_nb_default.htm";
inline constexpr const char* kDefaultTextSignature = "SIG_nb_default.txt";

// The settings dialog's fields an import reads, saved or not: the text of
// the signature folder field (SigFolderEdit) exactly as typed and the state
// of the HTML box (HtmlCheckbox).
struct MailImportForm {
    std::string SigFolder;
    bool Html = true;
};

inline const char* DefaultSignatureFile(const MailImportForm& form) {
    return form.Html ? kDefaultHtmlSignature : kDefaultTextSignature;
}

// How an import ended. Only Imported has changed the mail client; every other
// outcome left its settings as they were.
enum class MailImportOutcome {
    Imported,
    NoImport,     // the mail program "Other": nothing to do
    Cancelled,    // the user declined
    NotFound,     // no identity or profile to change
    ProfileInUse, // the mail client is running and would undo the change
    Failed,       // an unexpected error, already reported
};

} // namespace nimbrel
