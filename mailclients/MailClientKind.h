#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/SystemState.h"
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

// The configuration was found, but Nimbrel cannot point this client at
// the signature; the message says why and what the user can do instead.
class CannotSetUpError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A program of the client runs that would write over the change.
class ClientRunningError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// How a mail client set up through its configuration files is set up: where
// it keeps them and how a set-up changes them. Its row in MailClients()
// names it and says how it is found.
struct MailClientKind {
    // The files or folders the client reads its configuration from, in the
    // order it looks; the first that names an account (NamesAccount), else
    // the first that exists, is the one changed.
    std::function<std::vector<std::filesystem::path>()> Candidates;
    // Points the default identity (or every one) at the target through the
    // journal; answers what it did. Throws NoAccountError, ClientRunningError,
    // CannotSetUpError.
    std::function<std::string(SetupJournal&, const std::filesystem::path& config, const SignatureTarget&,
                              bool all, const SystemState&)>
        Apply;
    // Where the client starts without a configuration file of its own
    // (mutt, NeoMutt), the first candidate is created when it is installed.
    bool CreateWhenMissing = false;
    // Undoes the journal where the client needs more than the files put
    // back (Evolution through its running source registry); empty: Undo().
    // Throws ClientRunningError.
    std::function<std::vector<std::string>(SetupJournal&, const SystemState&)> Undo;
    // What in the configuration keeps the set-up from taking effect, as
    // warnings; empty when there is nothing to say.
    std::function<std::vector<std::string>(const std::filesystem::path& config)> Warnings;
    // Whether the configuration names a mail account, where a file of the
    // client's name may exist without one (written by another program);
    // empty: the configuration existing is enough.
    std::function<bool(const std::filesystem::path& config)> NamesAccount;
    // Said after "... would write over the change." where closing the
    // client's window is not enough.
    std::string RunningHint;
};

} // namespace nimbrel
