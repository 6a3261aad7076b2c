#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/AppContext.h"

namespace nimbrel {

// The values the settings dialog's controls hold when it saves; the dialog,
// nimbrel-cli and tests all fill one of these. A field is named after the
// stored value the save writes from it; the numbers typed as text end in
// Text, and the folder and file texts are as typed (saved only when they
// name an existing folder or file).
struct SettingsForm {
    std::string UpdateIntervalText = "10";
    int SigUpdateInterval = 5;
    int ConnectType = 0;
    std::string ProxyPortText = "8080";
    int GroupIndex = 0;
    int StationIndex = 0;
    int MailProgram = 0;
    std::optional<FontBytes> Font;
    bool AutoDownload = true;
    bool AutoUpdateSig = true;
    bool International = false;
    bool PersonalSigOn = false;
    bool SigOnStart = true;
    bool Cookies = true;
    bool StartMin = false;
    bool LaunchStartUp = true;
    bool AutoUpdate = true;
    bool CreatedBy = true;
    bool Html = true;
    std::string CityState;
    std::string ProxyPass; // plain text as typed; enciphered by the save
    std::string ProxyUser;
    std::string ProxyServer;
    std::string StationID;
    std::string SigFolder;
    std::string PersonSig1;
    std::string PersonSig2;
    std::string PersonSig3;
    std::string CookieFile;
    std::string PreText;
};

inline constexpr const char* kRunEntryName = "Nimbrel";

Options DefaultOptions(std::string_view appDir);

// Fills ctx.AppSettings (and ctx.Service, ctx.FirstRun) from the store. A
// value of the wrong kind keeps its default and the load goes on with the
// next one, so one damaged value cannot reset every later setting.
void LoadSettings(AppContext& ctx);

// Writes the form to the store. A failed write stops the remaining writes,
// the start-up entry is still updated, then the failure is rethrown.
void SaveSettings(AppContext& ctx, const SettingsForm& form);

// A form holding exactly what the settings say, as the dialog shows them.
SettingsForm FormFromSettings(const AppContext& ctx);

bool IsNumberText(std::string_view text);

// The signature folder as file names are formed from it, by putting it
// directly before the name: a text naming an existing folder gets its
// trailing '/', anything else stays as it is (a prefix of the names).
std::string SigFolderPath(std::string_view text);

// A name without folder parts: no '/' or '\', not "." or "..", not empty.
bool IsPlainFileName(std::string_view name);

} // namespace nimbrel
