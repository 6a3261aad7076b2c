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
    Failed,       // refused for a reason the message names, or an unexpected error
};

// How the Email Tools page, the first run and nimbrel-cli show a result.
enum class ResultShown {
    Box,         // "Information" when imported, else "Error"
    ErrorReport, // an unexpected error: the application's error report
    Nothing,     // the dialog shows nothing (nimbrel-cli still prints the message)
};

// What a set-up or an undo did, for the user. The set-ups never show it
// themselves; they only ask their questions through the Ui port.
struct SetupResult {
    MailImportOutcome Outcome = MailImportOutcome::Failed;
    std::string Message;
    ResultShown Shown = ResultShown::Box;
};

} // namespace nimbrel
