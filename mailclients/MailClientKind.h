#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "mailclients/SetupJournal.h"

namespace nimbrel {

// The signature files a set-up points a client at, as absolute paths.
struct SignatureTarget {
    std::string TextFile;    // the default plain-text signature
    std::string DefaultFile; // the default signature in the form the Html choice names
    bool Html = true;
};

// The configuration holds no identity or account to point at the signature;
// the message says which file was read.
class NoAccountError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A program of the client runs that would write over the change.
class ClientRunningError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One supported mail client: where it keeps its configuration and how a
// set-up changes it.
struct MailClientKind {
    std::string Id;   // as nimbrel-cli import names it
    std::string Name; // as the user knows it
    std::vector<std::string> ProcessNames;
    // The files or folders the client reads its configuration from, in the
    // order it looks; the first that exists is the one changed.
    std::function<std::vector<std::filesystem::path>()> Candidates;
    // Points the default identity (or every one) at the target through the
    // journal; answers what it did. Throws NoAccountError, ClientRunningError.
    std::function<std::string(SetupJournal&, const std::filesystem::path& config, const SignatureTarget&,
                              bool all)>
        Apply;
    // Where the client starts without a configuration file of its own
    // (mutt, NeoMutt), the first candidate is created when it is installed.
    bool CreateWhenMissing = false;
    // Undoes the journal where the client needs more than the files put
    // back (Evolution through its running source registry); empty: Undo().
    // Throws ClientRunningError.
    std::function<std::vector<std::string>(SetupJournal&)> Undo;
    // What in the configuration keeps the set-up from taking effect, as
    // warnings; empty when there is nothing to say.
    std::function<std::vector<std::string>(const std::filesystem::path& config)> Warnings;
};

} // namespace nimbrel
