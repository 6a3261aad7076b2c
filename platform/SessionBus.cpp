/*
 * Reaches the D-Bus session bus by running gdbus as a child process and reading the text it
 * prints. Names asks the bus daemon for its list through Call, then splits the reply with
 * TokenizeGVariant and keeps the string tokens. GVariantString works the other way: it writes a
 * string as a literal that can go into the arguments of Call. No connection or other state is kept
 * between calls, and failures travel as BusError, which Names turns into an empty list.
 */
#include "platform/SessionBus.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/ChildProcess.h"
#include "platform/TextFile.h"

namespace nimbrel {

namespace {

// gdbus gives up on a service that does not answer by then.
constexpr const char* kTimeoutSeconds = "20";

// The code point of a \u or \U escape in UTF-8 after `out`.
void AppendEscapedCodePoint(std::string& out, unsigned long cp) {
    if (cp >= 0x110000)
        throw BusError("gdbus printed a character beyond Unicode");
    AppendUtf8(out, static_cast<char32_t>(cp));
}

// Reads exactly `count` hex digits at text[i] and leaves i after the last one. With 00e9 the value
// grows 0, 0, 14, 14 * 16 + 9 = 233. Eight digits are at most 0xFFFFFFFF, which fits even a 32-bit
// unsigned long, so the range check can wait until AppendEscapedCodePoint.
unsigned long HexDigits(std::string_view text, std::size_t& i, std::size_t count) {
    if (i + count > text.size())
        throw BusError("gdbus printed an unfinished \\u escape");
    unsigned long value = 0;
    for (std::size_t k = 0; k < count; ++k, ++i) {
        const char c = text[i];
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            throw BusError("gdbus printed a bad \\u escape");
        value = value * 16 + static_cast<unsigned long>(std::isdigit(static_cast<unsigned char>(c))
                                                            ? c - '0'
                                                            : std::tolower(c) - 'a' + 10);
    }
    return value;
}

// Reads the literal that starts at text[i] (a quote); leaves i after it.
std::string ReadString(std::string_view text, std::size_t& i) {
    const char quote = text[i++];
    std::string out;
    while (i < text.size() && text[i] != quote) {
        char c = text[i++];
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the very last character leaves the loop with i at the end, so the check
        // below reports the string as unfinished.
        if (i >= text.size())
            break;
        c = text[i++];
        switch (c) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'v':
            out += '\v';
            break;
        case 'u':
            AppendEscapedCodePoint(out, HexDigits(text, i, 4));
            break;
        case 'U':
            AppendEscapedCodePoint(out, HexDigits(text, i, 8));
            break;
        default:
            out += c; // \\, \' and \"
        }
    }
    if (i >= text.size())
        throw BusError("gdbus printed an unfinished string");
    ++i;
    return out;
}

// Sign and decimal point count as word characters, so -1.5 stays one token.
bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

} // namespace

std::string GVariantString(std::string_view utf8) {
    std::string out = "'";
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (u < 0x20 || u == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "'";
}

// The text ([objectpath '/a'],) gives ( and [ as Punct, objectpath as Word, /a as String, then ],
// the comma and ) as Punct. The kind tells a quoted '5' from the number 5, since Text is the same
// for both.
std::vector<GVariantToken> TokenizeGVariant(std::string_view text) {
    std::vector<GVariantToken> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '\'' || c == '"') {
            tokens.push_back({GVariantToken::Kind::String, ReadString(text, i)});
        } else if (IsWordChar(c)) {
            const std::size_t start = i;
            while (i < text.size() && IsWordChar(text[i]))
                ++i;
            tokens.push_back({GVariantToken::Kind::Word, std::string(text.substr(start, i - start))});
        } else {
            tokens.push_back({GVariantToken::Kind::Punct, std::string(1, c)});
            ++i;
        }
    }
    return tokens;
}

std::vector<std::string> SessionBus::Names() const {
    std::vector<std::string> names;
    // Without an address gdbus may start a bus of its own (X11 autolaunch).
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return names;
    try {
        const std::string reply =
            Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames");
        for (const GVariantToken& t : TokenizeGVariant(reply))
            if (t.Type == GVariantToken::Kind::String)
                names.push_back(t.Text);
    } catch (const std::exception&) {
        return {}; // no session bus, or gdbus is missing
    }
    return names;
}

std::string SessionBus::Call(std::string_view dest, std::string_view objectPath, std::string_view method,
                             const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"gdbus",
                                  "call",
                                  "--session",
                                  "--timeout=" + std::string(kTimeoutSeconds),
                                  "--dest=" + std::string(dest),
                                  "--object-path=" + std::string(objectPath),
                                  "--method=" + std::string(method)};
    // Each argument becomes its own element after the method, where gdbus expects the parameters.
    argv.insert(argv.end(), args.begin(), args.end());
    ChildOutput result = RunChild(argv);
    if (result.ExitCode != 0) {
        std::string why = result.Err.empty() ? "gdbus could not run" : result.Err;
        // Trailing line breaks are cut so that the error text closes the BusError message on the
        // same line.
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r'))
            why.pop_back();
        throw BusError(std::string(method) + " failed: " + why);
    }
    return result.Out;
}

} // namespace nimbrel
