#include "platform/XdgAutostart.h"

#include <cctype>
#include <stdexcept>

#include "core/Text.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {
constexpr std::uintmax_t kAutostartMaxBytes = 64 * 1024;
} // namespace

std::string DesktopExecArgument(std::string_view argument) {
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    const bool quote = argument.empty() || argument.find_first_of(reserved) != std::string_view::npos;
    std::string quoted;
    if (quote)
        quoted += '"';
    for (char c : argument) {
        // All four are in the reserved set too, so each forces the quotes that its backslash
        // needs. With the second pass below, a\b ends as "a\\\\b".
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            quoted += '\\';
        // A single percent sign would start a field code such as %f, so it is doubled with or
        // without quotes.
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    if (quote)
        quoted += '"';
    // A desktop file's string values escape the backslash once more.
    std::string escaped;
    for (char c : quoted) {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string DesktopStringValue(std::string_view text) {
    return BackslashEscaped(text, "\\\n\t\r");
}

fs::path XdgAutostart::FileFor(std::string_view name) const {
    std::string file;
    // Bytes that are no letter or digit become dashes, so no slash reaches the file name: "My App"
    // gives my-app.desktop.
    for (char c : name)
        file += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '-';
    return m_folder / (file + ".desktop");
}

bool XdgAutostart::Exists(std::string_view name) const {
    std::error_code ec;
    return fs::exists(FileFor(name), ec);
}

bool XdgAutostart::Outdated(std::string_view name) const {
    const fs::path file = FileFor(name);
    if (!Exists(name))
        return false;
    try {
        return ReadRegularFile(file, kAutostartMaxBytes).find("\nTryExec=") == std::string::npos;
    } catch (const std::runtime_error&) {
        return true; // not a file we wrote; the save puts ours in its place
    }
}

void XdgAutostart::Set(std::string_view name, std::string_view command) {
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    if (ec)
        throw std::runtime_error("Cannot create the autostart folder " + m_folder.string() + ": " +
                                 ec.message());
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=" +
                        std::string(name) +
                        "\n"
                        "Comment=Keeps your e-mail signature up to date with the current weather\n"
                        "TryExec=" +
                        DesktopStringValue(command) +
                        "\n"
                        "Exec=" +
                        DesktopExecArgument(command) +
                        "\n"
                        "Icon=nimbrel\n"
                        "Terminal=false\n"
                        "X-GNOME-Autostart-enabled=true\n";
    WriteFileAtomic(FileFor(name), entry);
}

void XdgAutostart::Remove(std::string_view name) {
    std::error_code ec;
    // A file already absent sets no error, so removing twice succeeds.
    fs::remove(FileFor(name), ec);
    if (ec)
        throw std::runtime_error("Cannot remove " + FileFor(name).string() + ": " + ec.message());
}

} // namespace nimbrel
