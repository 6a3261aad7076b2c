#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

// A D-Bus call that failed: the bus or the service answered with an error.
class BusError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A string as a GVariant text literal, the form gdbus reads its arguments in.
std::string GVariantString(std::string_view utf8);

// The parts of GVariant text as gdbus prints it: string literals (unquoted,
// escapes resolved), bare words (type names such as objectpath, numbers) and
// single punctuation characters. Throws BusError on an unfinished string.
struct GVariantToken {
    enum class Kind { String, Word, Punct };
    Kind Type = Kind::Punct;
    std::string Text;
};
std::vector<GVariantToken> TokenizeGVariant(std::string_view text);

// The session bus, reached through gdbus run as a child process.
class SessionBus {
  public:
    // The names on the bus; empty when no session bus can be reached or
    // DBUS_SESSION_BUS_ADDRESS names none.
    std::vector<std::string> Names() const;
    // Calls `method` (interface.Method) with arguments in GVariant text and
    // answers the reply as gdbus prints it. Throws BusError.
    std::string Call(std::string_view dest, std::string_view objectPath, std::string_view method,
                     const std::vector<std::string>& args = {}) const;
};

} // namespace nimbrel
