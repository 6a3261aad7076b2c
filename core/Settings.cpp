/*
 * Moves the program's settings between the store, the context and the form that the dialog fills.
 * A load resets the context to defaults, takes one snapshot of the settings key and lays the
 * usable values over those defaults; a form is then built from the context. A save goes from the
 * form straight to the store and leaves the context's options as they were, so new values reach
 * the running program with the next load. Loading comes first in another way too: the cipher key
 * that hides and reveals the proxy password is part of what a load brings in.
 */
#include "core/Settings.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>

#include "core/AppFolders.h"
#include "core/Text.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

// Reads values of the settings key into fields from one read of the whole
// key. A value that is present but of the wrong kind leaves its field alone.
class SettingsReader {
  public:
    // The snapshot is taken here, so a value written to the store later is not seen by this
    // reader.
    explicit SettingsReader(Store& store) : m_values(store.ReadValues(kSettingsKey)) {}

    // True for a value of whatever kind, unlike the typed readers below.
    bool Has(std::string_view name) const { return Find(name) != nullptr; }

    void Int(const char* name, std::int32_t& field) const {
        if (const NamedValue* v = Find(name, ValueKind::DWord))
            field = v->Number;
    }
    void Flag(const char* name, bool& field) const {
        if (const NamedValue* v = Find(name, ValueKind::DWord))
            field = v->Number != 0;
    }
    void Text(const char* name, std::string& field) const {
        if (const NamedValue* v = Find(name, ValueKind::String))
            field = v->Bytes;
    }
    // The block is copied only when its size is exactly that of FontBytes; a shorter or longer one
    // leaves the field as it was, so the copy never runs past either side.
    void Font(std::optional<FontBytes>& field) const {
        const NamedValue* v = Find("Font", ValueKind::Binary);
        if (v && v->Bytes.size() == FontBytes{}.size()) {
            FontBytes bytes{};
            std::memcpy(bytes.data(), v->Bytes.data(), bytes.size());
            field = bytes;
        }
    }
    // The range is tested before the cast, because narrowing would wrap: 65536 would turn into 0.
    // Such a value, or a negative one, leaves the field alone instead.
    void Word(const char* name, std::uint16_t& field) const {
        if (const NamedValue* v = Find(name, ValueKind::DWord); v && v->Number >= 0 && v->Number <= 0xFFFF)
            field = static_cast<std::uint16_t>(v->Number);
    }

  private:
    // Names compare without letter case, as they do in the store. The pointer leads into m_values
    // and is good for as long as the reader lives; null means no such value.
    const NamedValue* Find(std::string_view name) const {
        for (const NamedValue& v : m_values)
            if (SameTextIgnoringCase(v.Name, name))
                return &v;
        return nullptr;
    }
    // Null stands for both a missing value and one of another kind, which is how the typed readers
    // come to treat the two alike.
    const NamedValue* Find(std::string_view name, ValueKind kind) const {
        const NamedValue* v = Find(name);
        return v && v->Kind == kind ? v : nullptr;
    }

    std::vector<NamedValue> m_values;
};

void ReadUserSettings(const SettingsReader& in, Options& o) {
    in.Text("PreText", o.PreText);
    in.Flag("Html", o.Html);
    in.Int("MailProgram", o.MailProgram);
    in.Int("SigUpdateInterval", o.SigUpdateInterval);
    in.Text("SigFolder", o.SigFolder);
    in.Text("CookieFile", o.CookieFile);
    in.Flag("Cookies", o.Cookies);
    in.Flag("PersonalSigOn", o.PersonalSigOn);
    in.Flag("SigOnStart", o.SigOnStart);
    in.Text("PersonSig1", o.PersonSig1);
    in.Text("PersonSig2", o.PersonSig2);
    in.Text("PersonSig3", o.PersonSig3);
    in.Flag("AutoUpdateSig", o.AutoUpdateSig);
    in.Text("CityState", o.CityState);
    in.Text("Sig_File", o.Sig_File);
}

void ReadConnectionAndStartSettings(const SettingsReader& in, Options& o) {
    in.Flag("WeatherAutoUpdate", o.WeatherAutoUpdate);
    in.Int("UpdateInterval", o.UpdateInterval);
    in.Int("ConnectType", o.ConnectType);
    in.Int("ProxyPort", o.ProxyPort);
    in.Text("ProxyPassword", o.ProxyPassword);
    in.Text("ProxyUser", o.ProxyUser);
    in.Text("ProxyServer", o.ProxyServer);
    in.Int("StateIdx", o.StateIdx);
    in.Int("CityIdx", o.CityIdx);
    in.Flag("International", o.International);
    in.Text("StationID", o.StationID);
    in.Flag("Debug", o.Debug);
    in.Flag("StartMin", o.StartMin);
    in.Flag("LaunchStartUp", o.LaunchStartUp);
    in.Flag("AutoUpdate", o.AutoUpdate);
    in.Flag("CreatedBy", o.CreatedBy);
}

void ReadServiceSettings(const SettingsReader& in, ServiceSettings& s) {
    in.Text("WeatherServiceAddress", s.WeatherServiceAddress);
    in.Text("RawServiceAddress", s.RawServiceAddress);
    in.Text("AviationWeatherAddress", s.AviationWeatherAddress);
    in.Text("HomePageAddress", s.HomePageAddress);
    in.Text("UpdateInfoAddress", s.UpdateInfoAddress);
    in.Int("DownloadDeadline", s.DownloadDeadline);
    in.Word("CipherMultiplier", s.Cipher.Multiplier);
    in.Word("CipherAddend", s.Cipher.Addend);
    in.Word("CipherSeed", s.Cipher.Seed);
}

// The name is checked before it is joined: with std::filesystem an absolute right-hand side
// replaces the folder, and ".." would lead out of it. The error_code form turns a failed lookup
// into false rather than a throw.
bool TemplateExists(const std::string& appDir, const std::string& name) {
    std::error_code ec;
    return IsPlainFileName(name) && fs::is_regular_file(TemplatesFolder(appDir) / name, ec);
}

bool FolderExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// Written in this order; a refused write raises and so stops the rest.
void WriteSettings(Store& s, const SettingsForm& f, CipherKey cipher) {
    const char* key = kSettingsKey;
    s.WriteDWord(key, "SigUpdateInterval", f.SigUpdateInterval);
    s.WriteFlag(key, "PersonalSigOn", f.PersonalSigOn);
    s.WriteFlag(key, "SigOnStart", f.SigOnStart);
    s.WriteFlag(key, "AutoUpdateSig", f.AutoUpdateSig);
    // A text that names no existing folder is passed over, so the folder stored earlier stays in
    // force. The same goes for the cookie file below.
    if (FolderExists(f.SigFolder))
        s.WriteString(key, "SigFolder", SigFolderPath(f.SigFolder));
    if (FileExists(f.CookieFile))
        s.WriteString(key, "CookieFile", f.CookieFile);
    s.WriteFlag(key, "Cookies", f.Cookies);
    s.WriteString(key, "PersonSig1", f.PersonSig1);
    s.WriteString(key, "PersonSig2", f.PersonSig2);
    s.WriteString(key, "PersonSig3", f.PersonSig3);
    s.WriteFlag(key, "Html", f.Html);
    // Written even when empty: its mere presence is what tells the next load that this is no first
    // run.
    s.WriteString(key, "CityState", f.CityState);
    // A form without a font leaves a stored one in place; nothing is deleted.
    if (f.Font)
        s.WriteBinary(key, "Font", *f.Font);
    s.WriteFlag(key, "WeatherAutoUpdate", f.AutoDownload);
    // IsNumberText comes first so that std::stoi can neither meet a non-number nor overflow. "0"
    // passes that test but is refused here, and the stored interval stays.
    if (IsNumberText(f.UpdateIntervalText) && std::stoi(f.UpdateIntervalText) > 0)
        s.WriteDWord(key, "UpdateInterval", std::stoi(f.UpdateIntervalText));
    s.WriteDWord(key, "ConnectType", f.ConnectType);
    if (IsNumberText(f.ProxyPortText))
        s.WriteDWord(key, "ProxyPort", std::stoi(f.ProxyPortText));
    // Must use the same key with which FormFromSettings deciphers, or the password would not come
    // back as typed.
    s.WriteString(key, "ProxyPassword", EncipherValue(f.ProxyPass, cipher));
    s.WriteString(key, "ProxyUser", f.ProxyUser);
    s.WriteString(key, "ProxyServer", f.ProxyServer);
    s.WriteDWord(key, "StateIdx", f.GroupIndex);
    s.WriteDWord(key, "CityIdx", f.StationIndex);
    s.WriteFlag(key, "International", f.International);
    s.WriteString(key, "StationID", f.StationID);
    s.WriteFlag(key, "StartMin", f.StartMin);
    s.WriteFlag(key, "LaunchStartUp", f.LaunchStartUp);
    s.WriteFlag(key, "AutoUpdate", f.AutoUpdate);
    s.WriteFlag(key, "CreatedBy", f.CreatedBy);
    s.WriteDWord(key, "MailProgram", f.MailProgram);
    s.WriteString(key, "PreText", f.PreText);
}

// The entry follows the box on every save: a ticked box whose entry is
// missing (a fresh install, or one removed by other means) would otherwise
// claim a start at log-on that never happens. An entry already present is
// left as it is, unless an older version wrote it.
void UpdateStartupEntry(AppContext& ctx, const SettingsForm& form) {
    StartupEntry& startup = ctx.Platform.Autostart;
    const bool present = startup.Exists(kRunEntryName);
    if (form.LaunchStartUp && (!present || startup.Outdated(kRunEntryName)))
        startup.Set(kRunEntryName, ctx.ProgramFile);
    else if (!form.LaunchStartUp && present)
        startup.Remove(kRunEntryName);
}

} // namespace

// The folder is put directly before the names, so appDir has to end in a separator: "/opt/nb/"
// gives "/opt/nb/sigs/", while "/opt/nb" would give "/opt/nbsigs/".
Options DefaultOptions(std::string_view appDir) {
    Options o;
    o.SigFolder = std::string(appDir) + "sigs/";
    o.CookieFile = std::string(appDir) + "cookies.txt";
    return o;
}

void LoadSettings(AppContext& ctx) {
    // The font in use is set aside before the defaults overwrite it, so a reload finding no usable
    // stored font keeps the current one instead of dropping it.
    std::optional<FontBytes> keptFont = std::move(ctx.AppSettings.Font);
    Options& o = ctx.AppSettings;
    o = DefaultOptions(ctx.AppDir);
    o.Font = std::move(keptFont);
    o.LastUpdateCheck = ctx.Platform.WallClock.Today();
    ctx.Service = ServiceSettings{};

    Store& store = ctx.Platform.SettingsStore;
    store.CreateKey(kSettingsKey);
    const SettingsReader in(store);
    // Judged by whether the value exists, not by its text, so a saved empty place still counts as
    // an earlier run.
    ctx.FirstRun = !in.Has("CityState");
    ReadUserSettings(in, o);
    // Has to follow ReadUserSettings, which may just have put a stored name here. The check covers
    // the default name as well as a stored one.
    if (!TemplateExists(ctx.AppDir, o.Sig_File))
        o.Sig_File = "nb_html.htm";
    in.Font(o.Font);
    ReadConnectionAndStartSettings(in, o);
    ReadServiceSettings(in, ctx.Service);
}

void SaveSettings(AppContext& ctx, const SettingsForm& form) {
    Store& store = ctx.Platform.SettingsStore;
    // The first failure is held back until the start-up entry has had its turn. When both steps
    // fail, the store's error is the one that reaches the caller and the second is dropped. A
    // throw not derived from std::exception is not held and leaves at once.
    std::exception_ptr failure;
    try {
        store.CreateKey(kSettingsKey);
        WriteSettings(store, form, ctx.Service.Cipher);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    try {
        UpdateStartupEntry(ctx, form);
    } catch (const std::exception&) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// The counterpart of WriteSettings, with some fields under other names: StateIdx is GroupIndex
// here, CityIdx is StationIndex and WeatherAutoUpdate is AutoDownload. A setting added to the
// dialog needs its line in both, and in the load.
SettingsForm FormFromSettings(const AppContext& ctx) {
    const Options& o = ctx.AppSettings;
    SettingsForm f;
    // A stored negative number shows up as it is, e.g. "-5"; IsNumberText refuses that text, so
    // saving it unchanged leaves the stored value alone.
    f.UpdateIntervalText = std::to_string(o.UpdateInterval);
    f.SigUpdateInterval = o.SigUpdateInterval;
    f.ConnectType = o.ConnectType;
    f.ProxyPortText = std::to_string(o.ProxyPort);
    f.GroupIndex = o.StateIdx;
    f.StationIndex = o.CityIdx;
    f.MailProgram = o.MailProgram;
    f.Font = o.Font;
    f.AutoDownload = o.WeatherAutoUpdate;
    f.AutoUpdateSig = o.AutoUpdateSig;
    f.International = o.International;
    f.PersonalSigOn = o.PersonalSigOn;
    f.SigOnStart = o.SigOnStart;
    f.Cookies = o.Cookies;
    f.StartMin = o.StartMin;
    f.LaunchStartUp = o.LaunchStartUp;
    f.AutoUpdate = o.AutoUpdate;
    f.CreatedBy = o.CreatedBy;
    f.Html = o.Html;
    f.CityState = o.CityState;
    f.ProxyPass = DecipherValue(o.ProxyPassword, ctx.Service.Cipher);
    f.ProxyUser = o.ProxyUser;
    f.ProxyServer = o.ProxyServer;
    f.StationID = o.StationID;
    f.SigFolder = o.SigFolder;
    f.PersonSig1 = o.PersonSig1;
    f.PersonSig2 = o.PersonSig2;
    f.PersonSig3 = o.PersonSig3;
    f.CookieFile = o.CookieFile;
    f.PreText = o.PreText;
    return f;
}

// Accepts digits alone, with no sign or blank, up to the largest 32-bit signed value; leading
// zeros are fine. The limit is tested after each digit, so the wider sum cannot overflow however
// long the text is. For "2147483648" the sum is 214748364 after nine digits, and the tenth makes
// it one more than the limit: false.
bool IsNumberText(std::string_view text) {
    if (text.empty())
        return false;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<std::int32_t>::max())
            return false;
    }
    return true;
}

// With an existing folder "/home/me/sigs" the result is "/home/me/sigs/"; "/home/me/sigs/day-",
// naming no folder, is returned unchanged. Asking the disk means the answer can differ once the
// folder is created or removed.
std::string SigFolderPath(std::string_view text) {
    std::string path(text);
    if (!path.empty() && path.back() != '/' && FolderExists(path))
        path += '/';
    return path;
}

// A zero byte is refused too, since stored strings can hold one and a system call would end the
// name there.
bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

} // namespace nimbrel
