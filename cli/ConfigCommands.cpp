/*
 * Shows and changes stored settings from the command line. RunConfigCommand picks a handler by the
 * verb and the exact number of words. The show verb prints the options as LoadSettings leaves them
 * in the context, while list and get read the values straight from the store. Both ways of
 * printing put a marker in place of the proxy password.
 */
#include <charconv>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "cli/CliApp.h"
#include "cli/Commands.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "platform/IniFile.h"

namespace nimbrel {
namespace {

// Names typed by the user are compared with this one ignoring case, so "proxypassword" is covered
// as well.
constexpr const char* kSecretValue = "ProxyPassword";

const char* YesNo(bool flag) {
    return flag ? "true" : "false";
}

// The font and the password appear only as present or absent; the other options are printed with
// their values.
void PrintOptions(const AppContext& ctx, std::ostream& out) {
    const Options& o = ctx.AppSettings;
    out << "UpdateInterval: " << o.UpdateInterval << '\n'
        << "SigUpdateInterval: " << o.SigUpdateInterval << '\n'
        << "ConnectType: " << o.ConnectType << '\n'
        << "ProxyPort: " << o.ProxyPort << '\n'
        << "StateIdx: " << o.StateIdx << '\n'
        << "CityIdx: " << o.CityIdx << '\n'
        << "MailProgram: " << o.MailProgram << '\n'
        << "Font: " << (o.Font ? "(64 bytes)" : "(none)") << '\n'
        << "WeatherAutoUpdate: " << YesNo(o.WeatherAutoUpdate) << '\n'
        << "AutoUpdateSig: " << YesNo(o.AutoUpdateSig) << '\n'
        << "International: " << YesNo(o.International) << '\n'
        << "PersonalSigOn: " << YesNo(o.PersonalSigOn) << '\n'
        << "SigOnStart: " << YesNo(o.SigOnStart) << '\n'
        << "Cookies: " << YesNo(o.Cookies) << '\n'
        << "Debug: " << YesNo(o.Debug) << '\n'
        << "StartMin: " << YesNo(o.StartMin) << '\n'
        << "LaunchStartUp: " << YesNo(o.LaunchStartUp) << '\n'
        << "AutoUpdate: " << YesNo(o.AutoUpdate) << '\n'
        << "CreatedBy: " << YesNo(o.CreatedBy) << '\n'
        << "Html: " << YesNo(o.Html) << '\n'
        << "CityState: " << o.CityState << '\n'
        << "ProxyPassword: " << (o.ProxyPassword.empty() ? "" : "(set)") << '\n'
        << "ProxyUser: " << o.ProxyUser << '\n'
        << "ProxyServer: " << o.ProxyServer << '\n'
        << "StationID: " << o.StationID << '\n'
        << "SigFolder: " << o.SigFolder << '\n'
        << "PersonSig1: " << o.PersonSig1 << '\n'
        << "PersonSig2: " << o.PersonSig2 << '\n'
        << "PersonSig3: " << o.PersonSig3 << '\n'
        << "CookieFile: " << o.CookieFile << '\n'
        << "LastUpdateCheck: " << o.LastUpdateCheck << '\n'
        << "Sig_File: " << o.Sig_File << '\n'
        << "PreText: " << o.PreText << '\n'
        << "FirstRun: " << YesNo(ctx.FirstRun) << '\n';
}

// Two lowercase digits for each byte with single spaces between: the bytes 10 and 255 give "0a
// ff". Empty input gives an empty string.
std::string HexBytes(std::string_view bytes) {
    std::ostringstream out;
    // The width holds for one output only, so it is set again for each byte. The cast through
    // unsigned char is needed where char is signed: without it byte 255 would widen to ffffffff.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out << (i ? " " : "") << std::hex << std::setw(2) << std::setfill('0')
            << static_cast<unsigned>(static_cast<unsigned char>(bytes[i]));
    return out.str();
}

// The value as text; the proxy password is never shown, not even enciphered.
std::string ValueText(Store& store, const std::string& name) {
    // The name must be in the store, because the kind is dereferenced below. ConfigGet checks that
    // first, and ConfigList takes its names from the store itself.
    const auto kind = store.KindOf(kSettingsKey, name);
    if (SameTextIgnoringCase(name, kSecretValue))
        return "(set)";
    switch (*kind) {
    case ValueKind::DWord:
        return std::to_string(store.ReadDWord(kSettingsKey, name));
    case ValueKind::String:
        return store.ReadString(kSettingsKey, name);
    case ValueKind::Binary: {
        // ReadBinary writes into this 64 KiB buffer and answers with a size. Cutting the string to
        // that size keeps the unused zero bytes out of the hex text.
        std::string bytes(64 * 1024, '\0');
        const std::size_t size =
            store.ReadBinary(kSettingsKey, name, std::as_writable_bytes(std::span(bytes)));
        bytes.resize(size);
        return HexBytes(bytes);
    }
    }
    return {};
}

// Loading comes first because a new CliApp has not read the settings into its context yet.
int ConfigShow(CliApp& app) {
    LoadSettings(app.Context());
    PrintOptions(app.Context(), std::cout);
    return kExitOk;
}

int ConfigList(CliApp& app) {
    Store& store = app.StorePort();
    for (const std::string& name : store.ValueNames(kSettingsKey))
        std::cout << name << " (" << KindName(*store.KindOf(kSettingsKey, name))
                  << "): " << ValueText(store, name) << '\n';
    return kExitOk;
}

int ConfigGet(CliApp& app, const std::string& name) {
    Store& store = app.StorePort();
    // ValueText relies on this check. It also lets a missing name end with a failure code instead
    // of an empty line that would look like an empty value.
    if (!store.ValueExists(kSettingsKey, name)) {
        std::cerr << "No setting named " << name << '\n';
        return kExitFailure;
    }
    std::cout << ValueText(store, name) << '\n';
    return kExitOk;
}

// Stores the number only when the whole text is one.
int ConfigSetDWord(CliApp& app, const std::string& name, const std::string& text) {
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: "12x" parses as 12 without an error but stops before the x, while ""
    // and 2147483648 set an error code. "-1" is accepted; "+1" is not, since from_chars takes no
    // plus sign.
    if (ec != std::errc() || end != text.data() + text.size())
        return UsageError("Not a 32-bit whole number: " + text);
    app.StorePort().WriteDWord(kSettingsKey, name, value);
    return kExitOk;
}

int ConfigSetPassword(CliApp& app) {
    LoadSettings(app.Context());
    std::string plain;
    // Only the first line counts. When stdin is empty, plain stays empty and that empty text is
    // what gets enciphered.
    std::getline(std::cin, plain);
    // getline drops the line feed but not a carriage return before it, which would otherwise
    // become part of the password.
    if (!plain.empty() && plain.back() == '\r')
        plain.pop_back();
    app.StorePort().WriteString(kSettingsKey, kSecretValue,
                                EncipherValue(plain, app.Context().Service.Cipher));
    return kExitOk;
}

} // namespace

int RunConfigCommand(const Args& args) {
    const std::string verb = args.empty() ? "" : args[0];
    const std::size_t n = args.size();
    // Stored as given, the password would sit in the store in clear text,
    // and on the command line for every process list to show.
    if (verb == "set" && n == 3 && SameTextIgnoringCase(args[1], kSecretValue))
        return UsageError("ProxyPassword is stored enciphered and is not taken from the command line: use"
                          " 'nimbrel-cli config set-password', which reads it from stdin");
    // Created only after the refusal above, so a password given on the command line is turned away
    // before the store is opened up for use.
    CliApp app;
    // The key is prepared ahead of the verbs, as they all work on values under it.
    app.StorePort().CreateKey(kSettingsKey);
    if (verb == "show" && n == 1)
        return ConfigShow(app);
    if (verb == "list" && n == 1)
        return ConfigList(app);
    if (verb == "get" && n == 2)
        return ConfigGet(app, args[1]);
    if (verb == "set" && n == 3) {
        // A signature folder typed without its trailing '/' still names that folder.
        const bool sigFolder = SameTextIgnoringCase(args[1], "SigFolder");
        app.StorePort().WriteString(kSettingsKey, args[1], sigFolder ? SigFolderPath(args[2]) : args[2]);
        return kExitOk;
    }
    if (verb == "set-dword" && n == 3)
        return ConfigSetDWord(app, args[1], args[2]);
    if (verb == "unset" && n == 2) {
        app.StorePort().DeleteValue(kSettingsKey, args[1]);
        return kExitOk;
    }
    if (verb == "set-password" && n == 1)
        return ConfigSetPassword(app);
    // Reached by an unknown verb and also by a known one with the wrong number of words, such as
    // "set Html" without a text.
    return UsageError("usage: nimbrel-cli config show | list | get NAME | set NAME TEXT | set-dword NAME N |"
                      " unset NAME | set-password");
}

} // namespace nimbrel
